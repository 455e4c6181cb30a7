// Building gzip files byte by byte for tests, and reading them back.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vtproj::testing {

// Negative window bits make zlib write a bare deflate stream, without a header or checksum of its
// own, which is what a gzip body holds.
inline std::string raw_deflate(std::string_view text, int level = 6) {
  z_stream stream{};
  deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives the worst-case size, so the single Z_FINISH call below can complete without
  // a loop that grows the buffer. The string is then cut to the bytes written.
  std::string out(deflateBound(&stream, text.size()) + 16, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Lowest byte first, the order of gzip's trailer: 0x01020304 is appended as 04 03 02 01.
inline void append_le32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(value >> (8 * i));
}

// Uses zlib's own CRC, so expected values do not come from the project's crc32.h.
inline std::uint32_t crc_of(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// Optional header fields of a hand-built member.
struct GzipHeaderFields {
  // An empty string means the field is absent: gzip_member then leaves out both its flag and its
  // bytes, so a present but empty field cannot be built.
  std::string extra;
  std::string name;
  std::string comment;
  bool header_crc = false;
  // Has an effect only together with `header_crc`. with_header_crc() sets both.
  bool corrupt_header_crc = false;

  // The setters change the object and return a reference to it, so calls chain. On a temporary,
  // the result has to be used or copied within the same full expression.
  GzipHeaderFields& with_extra(std::string v) { extra = std::move(v); return *this; }
  GzipHeaderFields& with_name(std::string v) { name = std::move(v); return *this; }
  GzipHeaderFields& with_comment(std::string v) { comment = std::move(v); return *this; }
  GzipHeaderFields& with_header_crc(bool corrupt = false) {
    header_crc = true;
    corrupt_header_crc = corrupt;
    return *this;
  }
};

// The optional parts follow in the order the format fixes: extra, name, comment, header CRC. Byte
// 3 holds the flags and stays zero until all of them are known.
inline std::string gzip_member(std::string_view text, const GzipHeaderFields& fields = {}) {
  std::string out = {'\x1f', '\x8b', '\x08', '\0', '\0', '\0', '\0', '\0', '\0', '\x03'};
  std::uint8_t flags = 0;
  if (!fields.extra.empty()) {
    flags |= 0x04;
    // The length goes first, as two bytes with the low one in front: 300 is 0x012c and becomes 2c
    // 01. Two bytes hold at most 65535.
    out += static_cast<char>(fields.extra.size() & 0xff);
    out += static_cast<char>(fields.extra.size() >> 8);
    out += fields.extra;
  }
  if (!fields.name.empty()) {
    flags |= 0x08;
    out += fields.name;
    out += '\0';
  }
  if (!fields.comment.empty()) {
    flags |= 0x10;
    out += fields.comment;
    out += '\0';
  }
  if (fields.header_crc) flags |= 0x02;
  // Has to come before the CRC below, which covers this byte too.
  out[3] = static_cast<char>(flags);
  if (fields.header_crc) {
    // The header CRC is the low 16 bits of the CRC-32 over all header bytes so far. Flipping one
    // bit yields a wrong value whatever the right one was.
    std::uint32_t crc = crc_of(out) & 0xffff;
    if (fields.corrupt_header_crc) crc ^= 1;
    out += static_cast<char>(crc & 0xff);
    out += static_cast<char>(crc >> 8);
  }
  out += raw_deflate(text);
  append_le32(out, crc_of(text));
  // The cast keeps the length modulo 2^32, as the trailer defines it.
  append_le32(out, static_cast<std::uint32_t>(text.size()));
  return out;
}

// Decompresses a whole gzip member with zlib itself, as an independent check.
inline std::string gunzip(std::string_view compressed) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib accept only the gzip format and check the trailer's
  // CRC and length itself, so a wrong trailer ends in the throw below.
  inflateInit2(&stream, 15 + 16);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  std::string out;
  char buffer[65536];
  int ret = Z_OK;
  do {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    // Cut input cannot loop forever: once no progress is possible inflate returns Z_BUF_ERROR,
    // which throws.
    ret = inflate(&stream, Z_NO_FLUSH);
    if (ret != Z_OK && ret != Z_STREAM_END) {
      inflateEnd(&stream);
      throw std::runtime_error("gunzip failed");
    }
    out.append(buffer, sizeof buffer - stream.avail_out);
  } while (ret != Z_STREAM_END);
  // inflate stops at the end of the first member, so input left over here means the bytes were
  // more than one member.
  const bool trailing = stream.avail_in != 0;
  inflateEnd(&stream);
  if (trailing) throw std::runtime_error("bytes after the gzip member");
  return out;
}

// `size` pseudo-random bytes, the same for the same `seed`: text that does
// not compress.
inline std::string random_bytes(std::size_t size, unsigned seed = 7) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

// Deterministic project-like text of about `size` bytes that compresses
// roughly like real projects (pseudo-random ids and blobs, repeated markup).
inline std::string project_text(std::size_t size, std::string_view version = "44") {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project Version=\"";
  text += version;
  text += "\" Name=\"Größe\">\n";
  // The fixed start makes every call yield the same sequence. It must not be zero, because the
  // shifts and xors below would then give zero forever.
  std::uint64_t state = 0x9e3779b97f4a7c15ULL;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  // The array has 65 elements with its terminating zero. `% 64` below reaches just the 64 letters,
  // digits and signs.
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (unsigned id = 0; text.size() < size; ++id) {
    text += "  <Clip Id=\"" + std::to_string(id) + "\" Start=\"" + std::to_string(next() % 100000) +
            "\" Version=\"44\" Name=\"Szène " + std::to_string(id % 97) + "\"><Blob>";
    for (int i = 0; i < 24; ++i) text += kAlphabet[next() % 64];
    text += "</Blob></Clip>\n";
  }
  text += "</Project>\n";
  return text;
}

}  // namespace vtproj::testing
