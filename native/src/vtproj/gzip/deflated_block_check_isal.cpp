// The block check on ISA-L's inflater.
#include <isa-l/igzip_lib.h>

#include <cstring>
#include <memory>

#include "vtproj/gzip/deflated_block_check.h"

namespace vtproj {
namespace {

class IsalBlockCheck : public DeflatedBlockCheck {
 public:
  // The state holds ISA-L's own history buffers: too big for a stack.
  IsalBlockCheck() : state_(std::make_unique<inflate_state>()) {}

  bool restores(const PrimedBlock& block, std::string_view deflated, bool last) override {
    const std::string_view text = block.text();
    // One byte more than the text, so that more output shows.
    if (capacity_ < text.size() + 1) {
      output_.reset(new std::uint8_t[text.size() + 1]);
      capacity_ = text.size() + 1;
    }
    inflate_state& state = *state_;
    isal_inflate_init(&state);
    state.crc_flag = ISAL_DEFLATE;
    if (block.dictionary_size > 0 &&
        isal_inflate_set_dict(&state,
                              reinterpret_cast<std::uint8_t*>(const_cast<char*>(block.bytes.data())),
                              static_cast<std::uint32_t>(block.dictionary_size)) != ISAL_DECOMP_OK) {
      return false;
    }
    state.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(deflated.data()));
    state.avail_in = static_cast<std::uint32_t>(deflated.size());
    state.next_out = output_.get();
    state.avail_out = static_cast<std::uint32_t>(text.size() + 1);
    const int ret = isal_inflate(&state);
    const std::size_t produced = text.size() + 1 - state.avail_out;
    if (ret != ISAL_DECOMP_OK || state.avail_in != 0 || produced != text.size()) return false;
    if (last) {
      // At the end ISA-L hands back the whole bytes it read ahead.
      if (state.block_state != ISAL_BLOCK_FINISH) return false;
    } else {
      // Between blocks, nothing of a next block's header read: having run
      // out of input, ISA-L waits in its header state with nothing held.
      const bool between_blocks =
          state.block_state == ISAL_BLOCK_NEW_HDR || state.block_state == ISAL_BLOCK_HDR;
      if (!between_blocks || state.bfinal != 0 || state.read_in_length != 0 ||
          state.tmp_in_size != 0) {
        return false;
      }
    }
    return std::memcmp(output_.get(), text.data(), text.size()) == 0;
  }

 private:
  std::unique_ptr<inflate_state> state_;
  std::unique_ptr<std::uint8_t[]> output_;
  std::size_t capacity_ = 0;
};

}  // namespace

std::unique_ptr<DeflatedBlockCheck> make_deflated_block_check() {
  return std::make_unique<IsalBlockCheck>();
}

}  // namespace vtproj
