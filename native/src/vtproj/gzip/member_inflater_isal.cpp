// The member inflater on ISA-L, which also checks the trailer itself.
#include <isa-l/igzip_lib.h>

#include "vtproj/gzip/member_inflater.h"

namespace vtproj {
namespace {

// Holds one ISA-L state that is reset for each member and carries the body, running CRC and
// trailer position from one inflate() call to the next.
class IsalInflater : public MemberInflater {
 public:
  void start_member() override {
    isal_inflate_init(&state_);
    // Set after isal_inflate_init, which clears the flag. GzipHeaderParser has already used the
    // header, so ISA-L must start at the deflate data, yet still verify the trailer.
    state_.crc_flag = ISAL_GZIP_NO_HDR_VER;
  }

  Step inflate(const std::uint8_t* in, std::size_t in_size, std::uint8_t* out,
               std::size_t out_size) override {
    state_.next_in = const_cast<std::uint8_t*>(in);
    state_.avail_in = static_cast<std::uint32_t>(in_size);
    state_.next_out = out;
    state_.avail_out = static_cast<std::uint32_t>(out_size);
    const int ret = isal_inflate(&state_);
    Step step;
    // ISA-L counts avail_in and avail_out down, so 100 bytes offered with 30 left means 70
    // consumed.
    step.consumed = in_size - state_.avail_in;
    step.produced = out_size - state_.avail_out;
    // This code is negative too, so it must be tested before the general error case below.
    if (ret == ISAL_INCORRECT_CHECKSUM) {
      step.status = Status::ChecksumMismatch;
    } else if (ret < 0) {
      step.status = Status::Corrupt;
    } else if (state_.block_state == ISAL_BLOCK_FINISH) {
      step.status = Status::MemberEnd;
    } else if (step.consumed == 0 && step.produced == 0 && in_size > 0 && out_size > 0) {
      step.status = Status::Corrupt;  // no progress on input it has: cannot go on
    }
    return step;
  }

 private:
  inflate_state state_{};
};

}  // namespace

std::unique_ptr<MemberInflater> make_member_inflater() {
  return std::make_unique<IsalInflater>();
}

}  // namespace vtproj
