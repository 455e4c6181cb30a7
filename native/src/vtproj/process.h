// Converting one project file from format version 44 to 43: the desktop
// driver around the conversion's state machine (core/conversion.h).
//
// What runs where while the desktop converts a file:
//  - One decompression thread (gzip/decompressed_stream.h) reads the file in
//    256 KiB reads, inflates it into pieces of 256 KiB and queues at most 4
//    of them (4 spent buffers come back for reuse), so it never runs far
//    ahead of the calling thread.
//  - The calling thread takes each piece through the checks (UTF-8, version,
//    newer-feature marker) and the converted copy (core/conversion.h,
//    core/converted_copy.h), which rewrites the text and hands it on.
//  - The compression threads (gzip/parallel_gzip_writer.h, one per processor
//    unless told otherwise) deflate blocks of 512 KiB; at most 2 per thread
//    + 1 blocks are in flight before the calling thread waits for them, and
//    the calling thread writes the finished blocks to the copy's file in
//    order.
// So memory is bounded by a few MiB plus the text held back while the
// version is unknown (at most 8 MiB, core/converted_copy.h). Past that, a
// regular file is read and decompressed a second time from its start; any
// other input (a pipe, a device) has its text spilled to an unnamed
// temporary file (files/spill_file.h) on the calling thread, and the second
// pass reads that file there.
//
// Every file step is relative to the folder the caller holds open
// (files/project_file.h). A stop (files/stop_request.h) is checked between
// pieces, and every wait on the input polls its descriptor, so a silent pipe
// ends at once when the caller stops.
#pragma once

#include <chrono>
#include <string>

#include "vtproj/catalogue/messages.h"
#include "vtproj/core/convert_options.h"
#include "vtproj/core/process_result.h"
#include "vtproj/files/project_file.h"

namespace vtproj {

// The description of a named pipe that no program opened for writing within
// `wait`.
std::string describe_pipe_without_writer(std::chrono::milliseconds wait);

// Converts `file`, writing "<stem>_fixed.vtproj" beside it in the folder the
// caller holds open. Never throws for a file's problems: every refusal or
// failed step is an Error result with a finished user text built from the
// catalogue; a stop requested through the options gives a Stopped result.
ProcessResult convert_project(const ProjectFile& file, const Messages& messages,
                              const ConvertOptions& options = {});

// The same for a path: its folder is opened once (as it stands when the call
// begins) and the file converted inside it; the copy's path is shown as the
// path's folder joined with the copy's name.
ProcessResult process_vtproj_file(const std::string& file_path, const Messages& messages,
                                  const ConvertOptions& options = {});

}  // namespace vtproj
