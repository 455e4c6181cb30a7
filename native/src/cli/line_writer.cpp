#include "cli/line_writer.h"

namespace vtproj::cli {

int LineWriter::write(std::string_view text) {
  if (error_ == 0) error_ = sink_.write_all(text.data(), text.size());
  return error_;
}

}  // namespace vtproj::cli
