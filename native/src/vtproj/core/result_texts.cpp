#include "vtproj/core/result_texts.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "vtproj/base/utf8.h"

namespace vtproj {
namespace {

std::string join(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const auto part : parts) text.append(part);
  return text;
}

}  // namespace

ProcessResult ResultTexts::failed_open_file(std::string_view description) const {
  return ProcessResult::error(ErrorKey::failed_open_file,
                              join({errors_.failed_open_file, ": ", description}));
}

ProcessResult ResultTexts::failed_decompress(std::string_view description) const {
  return ProcessResult::error(
      ErrorKey::failed_decompress,
      join({errors_.failed_decompress, ": ", description, ". ", errors_.failed_decompress_hint}));
}

ProcessResult ResultTexts::unsupported_version() const {
  return ProcessResult::error(
      ErrorKey::unsupported_version,
      join({errors_.unsupported_version, ". ", errors_.unsupported_version_hint}));
}

ProcessResult ResultTexts::refusal(ErrorKey key) const {
  return ProcessResult::error(key, text_of(errors_, key));
}

ProcessResult ResultTexts::already_fixed() const {
  return ProcessResult::already_fixed(success_.already_fixed);
}

ProcessResult ResultTexts::output_exists(std::string_view output_path) const {
  return ProcessResult::error(
      ErrorKey::output_exists,
      join({errors_.output_exists, ": ", output_path, ". ", errors_.output_exists_hint}));
}

ProcessResult ResultTexts::failed_create_output(std::string_view description) const {
  return ProcessResult::error(ErrorKey::failed_create_output,
                              join({errors_.failed_create_output, ": ", description}));
}

ProcessResult ResultTexts::failed_write_compressed(std::string_view description) const {
  return ProcessResult::error(ErrorKey::failed_write_compressed,
                              join({errors_.failed_write_compressed, ": ", description}));
}

ProcessResult ResultTexts::failed_finalize_compression(std::string_view description) const {
  return ProcessResult::error(ErrorKey::failed_finalize_compression,
                              join({errors_.failed_finalize_compression, ": ", description}));
}

ProcessResult ResultTexts::fixed(const std::string& output_path_bytes) const {
  std::string text = to_text_lossy(output_path_bytes);
  std::string message = join({success_.fixed, ": ", text});
  return ProcessResult::fixed(std::move(message), std::move(text), output_path_bytes);
}

ProcessResult ResultTexts::copy_check_failed() const {
  return refusal(ErrorKey::internal_fault);
}

ProcessResult ResultTexts::internal_fault([[maybe_unused]] std::string_view where) const {
#ifndef NDEBUG
  std::fprintf(stderr, "internal fault: %.*s\n", static_cast<int>(where.size()), where.data());
  std::abort();
#endif
  return refusal(ErrorKey::internal_fault);
}

}  // namespace vtproj
