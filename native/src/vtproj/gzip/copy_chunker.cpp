#include "vtproj/gzip/copy_chunker.h"

#include <algorithm>

namespace vtproj {

CopyChunker::CopyChunker(std::size_t block_size)
    : block_size_(std::max(block_size, kDeflateDictionarySize)) {
  buffer_.reserve(kDeflateDictionarySize + 2 * block_size_);
}

int CopyChunker::write(std::string_view text) {
  buffer_.append(text);
  size_ += text.size();
  return 0;
}

void CopyChunker::end() { ended_ = true; }

std::optional<CopyChunker::Block> CopyChunker::next() const {
  const std::size_t text = buffer_.size() - dictionary_;
  if (text >= block_size_) {
    return Block{std::string_view(buffer_).substr(0, dictionary_ + block_size_), dictionary_, false};
  }
  if (ended_ && !last_taken_) return Block{buffer_, dictionary_, true};
  return std::nullopt;
}

void CopyChunker::taken() {
  const auto block = next();
  if (!block) return;
  if (block->last) {
    last_taken_ = true;
    std::string().swap(buffer_);
    dictionary_ = 0;
    return;
  }
  // The next block's dictionary is the end of this one (never shorter than
  // a dictionary, as a full block is at least that long).
  const std::size_t drop = block->bytes.size() - kDeflateDictionarySize;
  buffer_.erase(0, drop);
  dictionary_ = kDeflateDictionarySize;
}

}  // namespace vtproj
