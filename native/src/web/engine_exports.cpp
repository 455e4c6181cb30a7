// The browser edition's side of the engine: the functions its Web Worker
// calls, compiled to WebAssembly with the engine's shared core.
//
// The seam is vtproj::Conversion (conversion.h): this file is the browser's
// driver for it, as process.cpp is the desktop's. The worker reads the File,
// lets the header parser here find where the deflate body starts, inflates
// the body with the browser's own DecompressionStream, and pushes the text
// here in pieces; the copy's text comes back through an output buffer, and
// the worker compresses it with CompressionStream between the header and
// trailer made here. Files, threads and compression stay on the worker's side.
//
// Calls pass bytes through the module's memory: the worker copies a piece to
// vt_buffer(), calls the function with its length, and reads any text result
// from vt_text()/vt_text_size() and any copy output from vt_output()/
// vt_output_size(). One conversion at a time, as the page converts files one
// after another.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vtproj/conversion.h"
#include "vtproj/crc32.h"
#include "vtproj/gzip_format.h"
#include "vtproj/messages.h"
#include "vtproj/process_result.h"
#include "vtproj/project_path.h"
#include "web/web_messages.h"

namespace {

using vtproj::ProcessResult;

// The header every copy starts with: deflate, no flags, no time, no extra
// flags, operating system unknown (the same bytes as the desktop's copies).
constexpr std::uint8_t kCopyHeader[10] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff};

// What the driver reports back about the copy after the engine asked for it.
enum class PublishOutcome : int {
  Written = 0,           // written beside the input; detail: the path shown
  Downloaded = 1,        // offered as a download; detail: the file name
  Exists = 2,            // something is at the output path; detail: the path shown
  CreateFailed = 3,      // detail: the browser's description
  WriteFailed = 4,       // detail: the browser's description
  FinalizeFailed = 5,    // detail: the browser's description
};

// Outcome codes of vt_finish() and vt_second_pass().
constexpr int kResultReady = 0;
constexpr int kCopyWritten = 1;
constexpr int kReadAgain = 2;

struct Module {
  std::vector<std::uint8_t> buffer;
  std::string text;  // the last text result
  std::optional<vtproj::Messages> messages;
  std::optional<web::WebMessages> web_messages;
};

Module& module() {
  static Module instance;
  return instance;
}

void set_text(std::string text) { module().text = std::move(text); }

// The copy's text: collected for the worker, with its CRC-32 and length for
// the trailer.
class OutputBuffer : public vtproj::TextSink {
 public:
  bool write(std::string_view text) override {
    bytes_.append(text);
    crc_ = vtproj::crc32_update(crc_, text.data(), text.size());
    size_ += text.size();
    return true;
  }
  std::string& bytes() { return bytes_; }
  std::uint32_t crc() const { return crc_; }
  std::uint64_t size() const { return size_; }

 private:
  std::string bytes_;
  std::uint32_t crc_ = 0;
  std::uint64_t size_ = 0;
};

// The copy as the engine sees it: a sink when the output path is free.
class BrowserCopyTarget : public vtproj::CopyTarget {
 public:
  BrowserCopyTarget(const vtproj::ResultTexts& texts, std::string shown_path, bool exists)
      : texts_(texts), shown_path_(std::move(shown_path)), exists_(exists) {}

  std::variant<vtproj::TextSink*, ProcessResult> open() override {
    if (exists_) return texts_.output_exists(shown_path_);
    output_ = std::make_unique<OutputBuffer>();
    return output_.get();
  }
  void discard() override { output_.reset(); }

  OutputBuffer* output() { return output_.get(); }
  bool open_now() const { return output_ != nullptr; }

 private:
  const vtproj::ResultTexts& texts_;
  std::string shown_path_;
  bool exists_;
  std::unique_ptr<OutputBuffer> output_;
};

// One file's conversion: the header parser, the text's CRC-32 and length for
// the trailer check, and the engine's state machine.
struct FileConversion {
  FileConversion(const vtproj::Messages& messages, std::string shown_path, bool exists)
      : texts(messages),
        target(texts, std::move(shown_path), exists),
        conversion(messages, target, /*input_can_be_read_again=*/true) {}

  vtproj::ResultTexts texts;
  BrowserCopyTarget target;
  vtproj::Conversion conversion;
  vtproj::GzipHeaderParser header;
  std::uint32_t text_crc = 0;
  std::uint64_t text_size = 0;
  std::string piece;
  bool second_pass = false;
};

std::unique_ptr<FileConversion>& current() {
  static std::unique_ptr<FileConversion> conversion;
  return conversion;
}

std::string_view bytes_at(std::size_t size) {
  return {reinterpret_cast<const char*>(module().buffer.data()), size};
}

int report(const ProcessResult& result) {
  set_text(vtproj::to_json(result));
  current().reset();
  return kResultReady;
}

int report_outcome(const vtproj::Conversion::Outcome& outcome) {
  switch (outcome.kind) {
    case vtproj::Conversion::Outcome::Kind::Result:
      return report(outcome.result);
    case vtproj::Conversion::Outcome::Kind::CopyWritten:
      return kCopyWritten;
    case vtproj::Conversion::Outcome::Kind::ReadAgain:
      return kReadAgain;
  }
  return report(outcome.result);
}

}  // namespace

extern "C" {

// A buffer of at least `size` bytes in the module's memory for the next call.
EMSCRIPTEN_KEEPALIVE std::uint8_t* vt_buffer(std::size_t size) {
  auto& buffer = module().buffer;
  if (buffer.size() < size) buffer.resize(size);
  return buffer.data();
}

EMSCRIPTEN_KEEPALIVE const char* vt_text() { return module().text.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t vt_text_size() { return module().text.size(); }

// Reads the catalogue (TOML of `size` bytes in the buffer) for the page and
// for conversions. 0: loaded, the text is the page's share as JSON
// {"ui":{...},"web":{...}}; 1: the text is the failure, worded as the desktop
// words it at start-up.
EMSCRIPTEN_KEEPALIVE int vt_load_catalogue(std::size_t size) {
  const std::string toml_text(bytes_at(size));
  auto loaded = vtproj::load_messages_from_text(toml_text);
  if (auto* failure = std::get_if<std::string>(&loaded)) {
    set_text(*failure);
    return 1;
  }
  auto web_loaded = web::parse_web_messages(toml_text);
  if (auto* failure = std::get_if<std::string>(&web_loaded)) {
    set_text(*failure);
    return 1;
  }
  module().messages = std::move(std::get<vtproj::Messages>(loaded));
  module().web_messages = std::move(std::get<web::WebMessages>(web_loaded));
  nlohmann::ordered_json page = nlohmann::ordered_json::object();
  page["ui"] = nlohmann::ordered_json::parse(vtproj::get_ui_messages(*module().messages));
  page["web"] = web::web_messages_json(*module().web_messages);
  set_text(page.dump());
  return 0;
}

// The copy's file name for the input file name in the buffer. 0: the text is
// the name; 1: the text is the result for a file that is not a project.
EMSCRIPTEN_KEEPALIVE int vt_output_name(std::size_t size) {
  const std::string_view name = bytes_at(size);
  const auto extension = vtproj::file_extension(name);
  if (!extension || *extension != vtproj::kProjectExtension) {
    set_text(vtproj::to_json(ProcessResult::error(module().messages->errors.not_vtproj_file)));
    return 1;
  }
  set_text(vtproj::file_stem(name) + std::string(vtproj::kOutputSuffix));
  return 0;
}

// Starts a conversion; the buffer holds the copy's path as shown to the user.
// `exists`: something is already at that path.
EMSCRIPTEN_KEEPALIVE void vt_begin(std::size_t shown_path_size, int exists) {
  current() = std::make_unique<FileConversion>(*module().messages,
                                               std::string(bytes_at(shown_path_size)), exists != 0);
}

// Result for a file that could not be read at all: `kind` 0 for a file that
// is gone, 1 for one that cannot be opened (the buffer holds the browser's
// description).
EMSCRIPTEN_KEEPALIVE int vt_unreadable(int kind, std::size_t description_size) {
  const auto& errors = module().messages->errors;
  if (kind == 0) return report(ProcessResult::error(errors.file_not_exists));
  vtproj::ResultTexts texts(*module().messages);
  return report(texts.failed_open_file(bytes_at(description_size)));
}

// Header bytes from the buffer; returns how many belong to the header.
// vt_header_status(): 0 more needed, 1 complete, 2 failed.
EMSCRIPTEN_KEEPALIVE std::size_t vt_header_feed(std::size_t size) {
  return current()->header.feed(module().buffer.data(), size);
}
EMSCRIPTEN_KEEPALIVE void vt_header_end() { current()->header.end_of_input(); }
EMSCRIPTEN_KEEPALIVE int vt_header_status() {
  return static_cast<int>(current()->header.status());
}

// The next piece of decompressed text, from the buffer. Returns 1 while the
// copy is open (its text so far is at vt_output()), 0 once no copy is made.
EMSCRIPTEN_KEEPALIVE int vt_feed(std::size_t size) {
  FileConversion& file = *current();
  if (!file.second_pass) {
    file.text_crc = vtproj::crc32_update(file.text_crc, module().buffer.data(), size);
    file.text_size += size;
  }
  file.piece.assign(bytes_at(size));
  file.conversion.feed(file.piece);
  return file.target.open_now() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* vt_output() {
  auto* output = current() ? current()->target.output() : nullptr;
  return output ? output->bytes().data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE std::size_t vt_output_size() {
  auto* output = current() ? current()->target.output() : nullptr;
  return output ? output->bytes().size() : 0;
}
// The worker has taken the output so far.
EMSCRIPTEN_KEEPALIVE void vt_output_taken() {
  if (auto* output = current() ? current()->target.output() : nullptr) output->bytes().clear();
}

// How a pass over the text ended (vt_finish's `end`).
enum class TextEnd : int {
  Complete = 0,     // the body ended; the buffer holds the bytes after it
  Failed = 1,       // reading or inflating failed; the buffer holds the description
  HeaderFault = 2,  // the header parser failed
  Truncated = 3,    // the input ended before the deflate body did
};

// The text has ended (see TextEnd). Returns 0 (the text is the result), 1
// (the copy is complete: publish it), or 2 (feed the text again from its
// start after vt_second_pass()).
EMSCRIPTEN_KEEPALIVE int vt_finish(int end, std::size_t size) {
  FileConversion& file = *current();
  std::string error;
  switch (static_cast<TextEnd>(end)) {
    case TextEnd::Failed:
      error.assign(bytes_at(size));
      break;
    case TextEnd::HeaderFault:
      error.assign(file.header.error());
      break;
    case TextEnd::Truncated:
      error.assign(vtproj::kGzipUnexpectedEof);
      break;
    case TextEnd::Complete:
      // The trailer was checked in the first pass already.
      if (file.second_pass) break;
      if (size < vtproj::kGzipTrailerSize) {
        error.assign(vtproj::kGzipUnexpectedEof);
      } else if (!vtproj::gzip_trailer_matches(module().buffer.data(), file.text_crc,
                                               file.text_size)) {
        error.assign(vtproj::kGzipChecksumMismatch);
      }
      break;
  }
  return report_outcome(file.conversion.finish(error));
}

// Starts the second pass: returns 0 with the text as the result when the copy
// cannot be opened, 1 to go on feeding the text from its start.
EMSCRIPTEN_KEEPALIVE int vt_second_pass() {
  FileConversion& file = *current();
  if (auto failure = file.conversion.start_second_pass()) {
    report(*failure);
    return 0;
  }
  file.second_pass = true;
  return 1;
}

// The 10 header bytes and (after the copy is complete) the 8 trailer bytes
// of the copy, written to the buffer; returns their count.
EMSCRIPTEN_KEEPALIVE std::size_t vt_copy_header() {
  std::memcpy(vt_buffer(sizeof kCopyHeader), kCopyHeader, sizeof kCopyHeader);
  return sizeof kCopyHeader;
}
EMSCRIPTEN_KEEPALIVE std::size_t vt_copy_trailer() {
  const OutputBuffer* output = current()->target.output();
  const std::uint32_t crc = output->crc();
  const auto size = static_cast<std::uint32_t>(output->size());
  std::uint8_t* out = vt_buffer(vtproj::kGzipTrailerSize);
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<std::uint8_t>(crc >> (8 * i));
    out[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
  }
  return vtproj::kGzipTrailerSize;
}

// What became of the complete copy (PublishOutcome); the buffer holds the
// detail. The text is the file's result.
EMSCRIPTEN_KEEPALIVE void vt_published(int outcome, std::size_t detail_size) {
  const std::string detail(bytes_at(detail_size));
  const vtproj::ResultTexts& texts = current()->texts;
  switch (static_cast<PublishOutcome>(outcome)) {
    case PublishOutcome::Written:
      report(texts.fixed(detail));
      return;
    case PublishOutcome::Downloaded:
      report(ProcessResult::fixed(module().web_messages->fixed_download + ": " + detail, detail));
      return;
    case PublishOutcome::Exists:
      report(texts.output_exists(detail));
      return;
    case PublishOutcome::CreateFailed:
      report(texts.failed_create_output(detail));
      return;
    case PublishOutcome::WriteFailed:
      report(texts.failed_write_compressed(detail));
      return;
    case PublishOutcome::FinalizeFailed:
      report(texts.failed_finalize_compression(detail));
      return;
  }
}

}  // extern "C"
