// Inflating the deflate body of one gzip member and checking its trailer.
//
// Two implementations, one chosen by the build: ISA-L's inflater
// (member_inflater_isal.cpp, several times faster) or zlib's
// (member_inflater_zlib.cpp). Both take the bytes right after a member's
// header and stop right after its trailer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vtproj {

class MemberInflater {
 public:
  enum class Status {
    Progress,          // needs more input or more output room
    MemberEnd,         // body inflated and trailer verified
    Corrupt,           // the deflate data is damaged
    ChecksumMismatch,  // the trailer's CRC-32 or length disagrees
  };
  struct Step {
    Status status = Status::Progress;
    std::size_t consumed = 0;  // input bytes used
    std::size_t produced = 0;  // output bytes written
  };

  virtual ~MemberInflater() = default;
  // Prepares for the body of a new member.
  virtual void start_member() = 0;
  // Inflates from `in` into `out`. After MemberEnd, the input bytes not
  // consumed follow the member. Throws std::bad_alloc when out of memory.
  virtual Step inflate(const std::uint8_t* in, std::size_t in_size, std::uint8_t* out,
                       std::size_t out_size) = 0;
};

std::unique_ptr<MemberInflater> make_member_inflater();

}  // namespace vtproj
