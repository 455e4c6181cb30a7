// The gzip reader: input buffering and the order of header, body and
// trailer. The header is read by GzipHeaderParser (gzip_format.cpp), the body
// and trailer by the MemberInflater the build chose.
#include "vtproj/gzip/gzip_reader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "vtproj/base/os_error.h"
#include "vtproj/gzip/member_inflater.h"

namespace vtproj {

long FdSource::read(char* buffer, std::size_t capacity) {
  for (;;) {
    if (wake_fd_ >= 0) {
      pollfd entries[2] = {{fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
      if (::poll(entries, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return -errno;
      }
      if (entries[1].revents != 0) return -ECANCELED;
    }
    const ssize_t got = ::read(fd_, buffer, capacity);
    if (got >= 0) return static_cast<long>(got);
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A descriptor left non-blocking: wait for it rather than answer
      // "no bytes yet", which a file's reader does not expect.
      pollfd readable{fd_, POLLIN, 0};
      if (::poll(&readable, 1, -1) >= 0 || errno == EINTR) continue;
    }
    if (errno != EINTR) return -errno;
  }
}

namespace {
constexpr std::size_t kInputBufferSize = 256 * 1024;
}  // namespace

struct GzipReader::State {
  explicit State(ByteSource& s)
      : source(s), input(kInputBufferSize), inflater(make_member_inflater()) {}

  // Between: a member has ended; its next bytes say whether another follows.
  enum class Phase { Header, Body, Between, Done, Failed };

  ByteSource& source;
  std::vector<std::uint8_t> input;
  std::size_t pos = 0;
  std::size_t len = 0;
  bool source_ended = false;
  bool waiting = false;  // the source has no bytes just now
  int os_error = 0;      // set when reading the source failed

  Phase phase = Phase::Header;
  GzipHeaderParser header;
  std::unique_ptr<MemberInflater> inflater;
  std::uint8_t magic[2] = {};  // the bytes after a member seen so far
  std::size_t magic_seen = 0;

  // Makes buffered input available; false at the end of the source, with
  // `waiting` set when the source has nothing yet, or with `os_error` set
  // when reading failed.
  bool refill() {
    if (pos < len) return true;
    if (source_ended) return false;
    const long got = source.read(reinterpret_cast<char*>(input.data()), input.size());
    if (got == -EAGAIN) {
      waiting = true;
      return false;
    }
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
GzipReader::Next GzipReader::next_member() {
  State& s = *state_;
  while (s.magic_seen < 2) {
    if (!s.refill()) return s.waiting ? Next::Waiting : Next::None;
    const std::uint8_t byte = s.input[s.pos++];
    s.magic[s.magic_seen++] = byte;
    if (byte != kGzipMagic[s.magic_seen - 1]) return Next::None;
  }
  s.header = GzipHeaderParser();
  s.header.feed(s.magic, 2);
  return Next::Member;
}

GzipReader::Status GzipReader::read(std::string& out, std::size_t max_bytes) {
  State& s = *state_;
  s.waiting = false;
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
  const bool reading = s.phase == State::Phase::Header || s.phase == State::Phase::Body ||
                       s.phase == State::Phase::Between;
  if (reading) out.resize(max_bytes);
  auto* const buffer = reinterpret_cast<std::uint8_t*>(out.data());
  std::size_t produced = 0;
  // The source has nothing yet: hand over what there is, or ask for input.
  auto pause = [&]() {
    out.resize(produced);
    return produced > 0 ? Status::Data : Status::NeedInput;
  };
  while (produced < max_bytes) {
    if (s.phase == State::Phase::Between) {
      const Next next = next_member();
      if (next == Next::Waiting) return pause();
      if (next == Next::None && s.os_error != 0) return fail_short();
      s.phase = next == Next::Member ? State::Phase::Header : State::Phase::Done;
    }
    if (s.phase == State::Phase::Header) {
      while (s.header.status() == GzipHeaderParser::Status::NeedMore) {
        if (!s.refill()) {
          if (s.os_error != 0) return fail_short();
          if (s.waiting) return pause();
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
      s.phase = State::Phase::Between;
      s.magic_seen = 0;
      continue;
    }
    if (!have_input && step.produced == 0) {
      if (s.waiting) return pause();
      if (produced == 0) return fail_short();
      break;  // hand over what we have; the next call reports the end
    }
  }
  out.resize(produced);
  if (produced > 0) return Status::Data;
  return s.phase == State::Phase::Failed ? Status::Failed : Status::End;
}

}  // namespace vtproj
