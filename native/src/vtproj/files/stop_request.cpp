#include "vtproj/files/stop_request.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace vtproj {

StopRequest::StopRequest() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (!wake_.valid()) throw std::system_error(errno, std::generic_category(), "eventfd");
}

void StopRequest::request() {
  requested_.store(true, std::memory_order_release);
  const std::uint64_t one = 1;
  // A counter at its limit is readable already; nothing else can fail here.
  const ssize_t ignored = ::write(wake_.get(), &one, sizeof one);
  (void)ignored;
}

}  // namespace vtproj
