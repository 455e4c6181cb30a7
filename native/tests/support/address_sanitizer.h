// Whether the tests run under AddressSanitizer, which reserves far more
// address space than any `prlimit --as` limit a test sets, so such tests skip.
#pragma once

namespace vtproj::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace vtproj::testing
