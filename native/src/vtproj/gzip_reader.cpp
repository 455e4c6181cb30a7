// The gzip reader: input buffering and the order of header, body and
// trailer. The header is read by GzipHeaderParser (gzip_format.cpp), the body
// and trailer by the MemberInflater the build chose.
#include "vtproj/gzip_reader.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "vtproj/member_inflater.h"
#include "vtproj/os_error.h"

namespace vtproj {

long FdSource::read(char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, capacity);
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) return -errno;
  }
}

namespace {
constexpr std::size_t kInputBufferSize = 256 * 1024;
}  // namespace

struct GzipReader::State {
  explicit State(ByteSource& s)
      : source(s), input(kInputBufferSize), inflater(make_member_inflater()) {}

  enum class Phase { Header, Body, Done, Failed };

  ByteSource& source;
  std::vector<std::uint8_t> input;
  std::size_t pos = 0;
  std::size_t len = 0;
  bool source_ended = false;
  int os_error = 0;  // set when reading the source failed

  Phase phase = Phase::Header;
  GzipHeaderParser header;
  std::unique_ptr<MemberInflater> inflater;

  // Makes buffered input available; false at the end of the source, or with
  // `os_error` set when reading failed.
  bool refill() {
    if (pos < len) return true;
    if (source_ended) return false;
    const long got = source.read(reinterpret_cast<char*>(input.data()), input.size());
    if (got < 0) {
      os_error = static_cast<int>(-got);
      return false;
    }
    pos = 0;
    len = static_cast<std::size_t>(got);
    if (got == 0) source_ended = true;
    return got > 0;
  }
};

GzipReader::GzipReader(ByteSource& source) : state_(std::make_unique<State>(source)) {}
GzipReader::~GzipReader() = default;

// Whether the input goes on with another member: it does when its next two
// bytes are the gzip magic. Anything else after a member is not read.
bool GzipReader::next_member_follows() {
  State& s = *state_;
  std::uint8_t magic[2] = {};
  std::size_t have = 0;
  while (have < 2 && s.refill()) {
    magic[have++] = s.input[s.pos++];
    if (magic[0] != 0x1f) return false;
  }
  if (have < 2 || magic[1] != 0x8b) return false;
  s.header = GzipHeaderParser();
  s.header.feed(magic, 2);
  return true;
}

GzipReader::Status GzipReader::read(std::string& out, std::size_t max_bytes) {
  State& s = *state_;
  auto fail = [&](std::string_view text) {
    out.clear();
    error_ = std::string(text);
    s.phase = State::Phase::Failed;
    return Status::Failed;
  };
  auto fail_short = [&]() {
    return s.os_error != 0 ? fail(describe_os_error(s.os_error)) : fail(kGzipUnexpectedEof);
  };

  // `out` keeps its size between calls where it can, so a buffer handed in
  // again is not cleared and refilled with zeros first.
  if (s.phase == State::Phase::Header || s.phase == State::Phase::Body) out.resize(max_bytes);
  auto* const buffer = reinterpret_cast<std::uint8_t*>(out.data());
  std::size_t produced = 0;
  while (produced < max_bytes) {
    if (s.phase == State::Phase::Header) {
      while (s.header.status() == GzipHeaderParser::Status::NeedMore) {
        if (!s.refill()) {
          if (s.os_error != 0) return fail_short();
          s.header.end_of_input();
          break;
        }
        s.pos += s.header.feed(s.input.data() + s.pos, s.len - s.pos);
      }
      if (s.header.status() == GzipHeaderParser::Status::Failed) return fail(s.header.error());
      s.inflater->start_member();
      s.phase = State::Phase::Body;
    }
    if (s.phase != State::Phase::Body) break;

    const bool have_input = s.refill();
    if (!have_input && s.os_error != 0) return fail_short();
    // Called even without new input: the inflater may still hold output.
    const MemberInflater::Step step = s.inflater->inflate(
        s.input.data() + s.pos, s.len - s.pos, buffer + produced, max_bytes - produced);
    s.pos += step.consumed;
    produced += step.produced;
    if (step.status == MemberInflater::Status::Corrupt) return fail(kGzipCorruptDeflate);
    if (step.status == MemberInflater::Status::ChecksumMismatch) return fail(kGzipChecksumMismatch);
    if (step.status == MemberInflater::Status::MemberEnd) {
      // The trailer has been verified before the member's last bytes are
      // handed over, so a bad checksum is never followed by success.
      const bool more = next_member_follows();
      if (!more && s.os_error != 0) return fail_short();
      s.phase = more ? State::Phase::Header : State::Phase::Done;
      continue;
    }
    if (!have_input && step.produced == 0) {
      if (produced == 0) return fail_short();
      break;  // hand over what we have; the next call reports the end
    }
  }
  out.resize(produced);
  if (produced > 0) return Status::Data;
  return s.phase == State::Phase::Failed ? Status::Failed : Status::End;
}

}  // namespace vtproj
