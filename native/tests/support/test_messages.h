// The real catalogue, for tests that check texts built from it.
#pragma once

#include <string>

#include "vtproj/catalogue/messages.h"

namespace vtproj::testing {

// Loads resources/messages.toml from the source tree; fails the test run
// loudly when it cannot.
const Messages& real_messages();

// The text of resources/messages.toml as shipped, byte for byte; empty when
// it cannot be read.
std::string shipped_catalogue();

// The shipped catalogue cut down to the keys that catalogues have had from
// the start (18 failure texts, 2 success texts, 19 page texts), as one
// written before later texts were added (a translation, say) holds them.
std::string original_keys_catalogue();

}  // namespace vtproj::testing
