// Operating-system error descriptions as users see them.
#pragma once

#include <string>

namespace vtproj {

// The system's text for `error_number` followed by " (os error N)".
std::string describe_os_error(int error_number);

}  // namespace vtproj
