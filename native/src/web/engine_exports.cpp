// The browser edition's side of the engine: the functions its Web Worker
// calls, compiled to WebAssembly with the engine's shared core.
//
// The seam is vtproj::Conversion (conversion.h): this file is the browser's
// driver for it, as process.cpp is the desktop's. The worker streams the
// File's bytes in here, piece by piece; the desktop's own gzip reader
// (gzip_reader.cpp on zlib's inflater, compiled in) reads every member and
// checks every trailer, and its text goes through the conversion. The copy's
// text is cut into blocks (copy_chunker.h) that the worker hands to its
// deflate workers; their blocks' CRC-32s are joined here into the trailer,
// so the copy's text is checked once, where it is compressed. Files,
// threads and compression stay on the worker's side.
//
// Calls pass bytes through the module's memory: the worker copies a piece to
// vt_buffer(), calls the function with its length, and reads any text result
// from vt_text()/vt_text_size() and any block of the copy from vt_block_*().
// One conversion at a time, as the page converts files one after another.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vtproj/base/os_error.h"
#include "vtproj/catalogue/messages.h"
#include "vtproj/core/conversion.h"
#include "vtproj/core/process_result.h"
#include "vtproj/core/project_path.h"
#include "vtproj/gzip/copy_chunker.h"
#include "vtproj/gzip/crc32.h"
#include "vtproj/gzip/gzip_format.h"
#include "vtproj/gzip/gzip_reader.h"
#include "web/engine_interface.h"
#include "web/web_messages.h"

namespace {

using vtproj::ProcessResult;
using web::Answer;
using web::BlockKind;
using web::PublishOutcome;
using web::Step;

// The most text the reader makes at a time: one piece through the checks.
constexpr std::size_t kPieceSize = 256 * 1024;

static_assert(web::kBlockBufferBytes == vtproj::kDeflateBlockSize + vtproj::kDeflateDictionarySize,
              "a block's buffer takes the largest block and its dictionary");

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

// The copy's text, cut into blocks for the deflate workers, and the copy's
// CRC-32, joined from the blocks' own in the copy's order.
class CopyBlocks : public vtproj::CopyChunker {
 public:
  void block_deflated(std::uint32_t crc, std::uint64_t size) {
    crc_ = vtproj::crc32_join(crc_, crc, size);
  }
  std::uint32_t crc() const { return crc_; }

 private:
  std::uint32_t crc_ = 0;
};

// The copy as the engine sees it: a sink when the output path is free.
class BrowserCopyTarget : public vtproj::CopyTarget {
 public:
  BrowserCopyTarget(const vtproj::ResultTexts& texts, std::string shown_path, bool exists)
      : texts_(texts), shown_path_(std::move(shown_path)), exists_(exists) {}

  std::variant<vtproj::TextSink*, ProcessResult> open() override {
    if (exists_) return texts_.output_exists(shown_path_);
    output_ = std::make_unique<CopyBlocks>();
    return output_.get();
  }
  void discard() override { output_.reset(); }

  CopyBlocks* output() { return output_.get(); }

 private:
  const vtproj::ResultTexts& texts_;
  std::string shown_path_;
  bool exists_;
  std::unique_ptr<CopyBlocks> output_;
};

// The file's bytes as the worker pushes them: the reader takes what there
// is and hears "no bytes yet" (-EAGAIN) until the worker gives more.
class PushedSource : public vtproj::ByteSource {
 public:
  long read(char* buffer, std::size_t capacity) override {
    if (at_ == pending_.size()) return ended_ ? 0 : -EAGAIN;
    const std::size_t take = std::min(capacity, pending_.size() - at_);
    std::memcpy(buffer, pending_.data() + at_, take);
    at_ += take;
    return static_cast<long>(take);
  }
  void push(std::string_view bytes) {
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at_));
    at_ = 0;
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  }
  void end() { ended_ = true; }

 private:
  std::vector<char> pending_;
  std::size_t at_ = 0;
  bool ended_ = false;
};

// One reading of the file, from its first byte.
struct Pass {
  PushedSource source;
  vtproj::GzipReader reader{source};
};

// One file's conversion: the engine's state machine and the current pass.
struct FileConversion {
  FileConversion(const vtproj::Messages& messages, std::string shown_path, bool exists)
      : texts(messages),
        target(texts, std::move(shown_path), exists),
        conversion(messages, target, /*input_can_be_read_again=*/true) {}

  vtproj::ResultTexts texts;
  BrowserCopyTarget target;
  vtproj::Conversion conversion;
  std::unique_ptr<Pass> pass = std::make_unique<Pass>();
  std::string piece;
};

std::unique_ptr<FileConversion>& current() {
  static std::unique_ptr<FileConversion> conversion;
  return conversion;
}

std::string_view bytes_at(std::size_t size) {
  return {reinterpret_cast<const char*>(module().buffer.data()), size};
}

Step report(const ProcessResult& result) {
  set_text(vtproj::to_json(result));
  current().reset();
  return Step::ResultReady;
}

Step report_outcome(const vtproj::Conversion::Outcome& outcome) {
  switch (outcome.kind) {
    case vtproj::Conversion::Outcome::Kind::Result:
      return report(outcome.result);
    case vtproj::Conversion::Outcome::Kind::CopyWritten:
      current()->target.output()->end();
      return Step::CopyWritten;
    case vtproj::Conversion::Outcome::Kind::ReadAgain:
      return Step::ReadAgain;
  }
  return report(outcome.result);
}

// The current conversion's copy, while it is being written.
CopyBlocks* copy_blocks() { return current() ? current()->target.output() : nullptr; }

bool has_block() {
  CopyBlocks* blocks = copy_blocks();
  return blocks && blocks->next();
}

// Out of memory: a clean failure, worded as on the desktop.
Step out_of_memory(FileConversion& file) {
  return report(file.texts.failed_decompress(vtproj::describe_os_error(ENOMEM)));
}

// Reads on from where the pass stands: text through the conversion until
// the reader wants input, the copy has output to take, or the text ends.
Step run_pass() {
  FileConversion& file = *current();
  try {
    for (;;) {
      const auto status = file.pass->reader.read(file.piece, kPieceSize);
      switch (status) {
        case vtproj::GzipReader::Status::Data:
          file.conversion.feed(file.piece);
          if (has_block()) return Step::OutputReady;
          continue;
        case vtproj::GzipReader::Status::NeedInput:
          return Step::NeedInput;
        case vtproj::GzipReader::Status::End:
          return report_outcome(file.conversion.finish({}));
        case vtproj::GzipReader::Status::Failed:
          return report_outcome(file.conversion.finish(file.pass->reader.error()));
      }
    }
  } catch (const std::bad_alloc&) {
    return out_of_memory(file);
  } catch (const std::length_error&) {
    return out_of_memory(file);
  }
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
// for conversions. Done: loaded, the text is the page's share as JSON
// {"ui":{...},"web":{...}}; Refused: the text is the failure, worded as the
// desktop words it at start-up.
EMSCRIPTEN_KEEPALIVE Answer vt_load_catalogue(std::size_t size) {
  const std::string toml_text(bytes_at(size));
  auto loaded = vtproj::load_messages_from_text(toml_text);
  if (auto* failure = std::get_if<std::string>(&loaded)) {
    set_text(*failure);
    return Answer::Refused;
  }
  auto web_loaded = web::parse_web_messages(toml_text);
  if (auto* failure = std::get_if<std::string>(&web_loaded)) {
    set_text(*failure);
    return Answer::Refused;
  }
  module().messages = std::move(std::get<vtproj::Messages>(loaded));
  module().web_messages = std::move(std::get<web::WebMessages>(web_loaded));
  nlohmann::ordered_json page = nlohmann::ordered_json::object();
  page["ui"] = nlohmann::ordered_json::parse(vtproj::get_ui_messages(*module().messages));
  page["web"] = web::web_messages_json(*module().web_messages);
  set_text(page.dump());
  return Answer::Done;
}

// The copy's file name for the input file name in the buffer. Done: the text
// is the name; Refused: the text is the result for a file that is not a
// project.
EMSCRIPTEN_KEEPALIVE Answer vt_output_name(std::size_t size) {
  const std::string_view name = bytes_at(size);
  const auto extension = vtproj::file_extension(name);
  if (!extension || *extension != vtproj::kProjectExtension) {
    set_text(vtproj::to_json(
        vtproj::ResultTexts(*module().messages).refusal(vtproj::ErrorKey::not_vtproj_file)));
    return Answer::Refused;
  }
  set_text(vtproj::file_stem(name) + std::string(vtproj::kOutputSuffix));
  return Answer::Done;
}

// Starts a conversion; the buffer holds the copy's path as shown to the user.
// `exists`: something is already at that path.
EMSCRIPTEN_KEEPALIVE void vt_begin(std::size_t shown_path_size, int exists) {
  current() = std::make_unique<FileConversion>(*module().messages,
                                               std::string(bytes_at(shown_path_size)), exists != 0);
}

// Result for a file that could not be read at all (the buffer holds the
// browser's description).
EMSCRIPTEN_KEEPALIVE Step vt_unreadable(web::Unreadable kind, std::size_t description_size) {
  const vtproj::ResultTexts texts(*module().messages);
  if (kind == web::Unreadable::Gone) {
    return report(texts.refusal(vtproj::ErrorKey::file_not_exists));
  }
  return report(texts.failed_open_file(bytes_at(description_size)));
}

// The copy's next block, if one is ready. vt_block_data()/vt_block_size()
// are then the block's dictionary followed by its text,
// vt_block_dictionary_size() how much of it is dictionary.
EMSCRIPTEN_KEEPALIVE BlockKind vt_block() {
  CopyBlocks* blocks = copy_blocks();
  const auto block = blocks ? blocks->next() : std::nullopt;
  if (!block) return BlockKind::None;
  return block->last ? BlockKind::Last : BlockKind::Block;
}
EMSCRIPTEN_KEEPALIVE const char* vt_block_data() { return copy_blocks()->next()->bytes.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t vt_block_size() { return copy_blocks()->next()->bytes.size(); }
EMSCRIPTEN_KEEPALIVE std::size_t vt_block_dictionary_size() {
  return copy_blocks()->next()->dictionary_size;
}
// The worker has taken the block.
EMSCRIPTEN_KEEPALIVE void vt_block_taken() {
  if (CopyBlocks* blocks = copy_blocks()) blocks->taken();
}
// A block was deflated: its text's CRC-32 and length, in the copy's order.
EMSCRIPTEN_KEEPALIVE void vt_block_deflated(std::uint32_t crc, double size) {
  if (CopyBlocks* blocks = copy_blocks()) blocks->block_deflated(crc, static_cast<std::uint64_t>(size));
}

// The file's next bytes, from the buffer (`size` 0: the file has ended).
// Reads as far as they go.
EMSCRIPTEN_KEEPALIVE Step vt_input(std::size_t size) {
  Pass& pass = *current()->pass;
  if (size == 0) pass.source.end();
  else pass.source.push(bytes_at(size));
  return run_pass();
}

// Goes on after Step::OutputReady, once every ready block is taken.
EMSCRIPTEN_KEEPALIVE Step vt_run() { return run_pass(); }

// Reading the file failed; the buffer holds the browser's description.
EMSCRIPTEN_KEEPALIVE Step vt_input_failed(std::size_t size) {
  return report_outcome(current()->conversion.finish(bytes_at(size)));
}

// Starts the second pass: Done to stream the file again from its first
// byte; Refused with the text as the result when the copy cannot be opened.
EMSCRIPTEN_KEEPALIVE Answer vt_second_pass() {
  FileConversion& file = *current();
  if (auto failure = file.conversion.start_second_pass()) {
    report(*failure);
    return Answer::Refused;
  }
  file.pass = std::make_unique<Pass>();
  return Answer::Done;
}

// The 10 header bytes and (after the copy is complete) the 8 trailer bytes
// of the copy, written to the buffer; returns their count.
EMSCRIPTEN_KEEPALIVE std::size_t vt_copy_header() {
  std::memcpy(vt_buffer(sizeof vtproj::kGzipCopyHeader), vtproj::kGzipCopyHeader,
              sizeof vtproj::kGzipCopyHeader);
  return sizeof vtproj::kGzipCopyHeader;
}
// After every block's vt_block_deflated().
EMSCRIPTEN_KEEPALIVE std::size_t vt_copy_trailer() {
  const CopyBlocks* blocks = copy_blocks();
  vtproj::write_gzip_trailer(vt_buffer(vtproj::kGzipTrailerSize), blocks->crc(), blocks->size());
  return vtproj::kGzipTrailerSize;
}

// What became of the complete copy; the buffer holds the detail. The text is
// the file's result.
EMSCRIPTEN_KEEPALIVE void vt_published(PublishOutcome outcome, std::size_t detail_size) {
  const std::string detail(bytes_at(detail_size));
  const vtproj::ResultTexts& texts = current()->texts;
  switch (outcome) {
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
    case PublishOutcome::CheckFailed:
      report(texts.copy_check_failed());
      return;
  }
}

}  // extern "C"
