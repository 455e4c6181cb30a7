// Destinations for written bytes.
#pragma once

#include <cstddef>
#include <string>

namespace vtproj {

// Returns 0 once every byte is written, or the errno of the failure.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual int write_all(const char* data, std::size_t size) = 0;
};

// Writes to a file descriptor, retrying interrupted and partial writes.
class FdSink : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  int write_all(const char* data, std::size_t size) override;

 private:
  int fd_;
};

// Collects the bytes in memory.
class StringSink : public ByteSink {
 public:
  int write_all(const char* data, std::size_t size) override {
    bytes.append(data, size);
    return 0;
  }
  std::string bytes;
};

}  // namespace vtproj
