// The real catalogue, for tests that check texts built from it.
#pragma once

#include "vtproj/catalogue/messages.h"

namespace vtproj::testing {

// Loads resources/messages.toml from the source tree; fails the test run
// loudly when it cannot.
const Messages& real_messages();

}  // namespace vtproj::testing
