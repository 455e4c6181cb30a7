// Converting one project file from format version 44 to 43.
#pragma once

#include <chrono>
#include <string>

#include "vtproj/catalogue/messages.h"
#include "vtproj/core/convert_options.h"
#include "vtproj/core/process_result.h"

namespace vtproj {

// The description of a named pipe that no program opened for writing within
// `wait`.
std::string describe_pipe_without_writer(std::chrono::milliseconds wait);

// Converts `file_path`, writing "<stem>_fixed.vtproj" beside it. Never throws
// for a file's problems: every refusal or failed step is an Error result with
// a finished user text built from the catalogue.
ProcessResult process_vtproj_file(const std::string& file_path, const Messages& messages,
                                  const ConvertOptions& options = {});

}  // namespace vtproj
