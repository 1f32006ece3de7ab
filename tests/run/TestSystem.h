#pragma once

#include <cstdint>

#include "platform/EntryState.h"

namespace morvel::testing {

// An entry's access time as far as a test may rely on it: each system's
// test support answers for itself.
std::int64_t reliableAccessTime(const EntryState& entry);

}  // namespace morvel::testing
