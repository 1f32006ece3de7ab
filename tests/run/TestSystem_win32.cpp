#include "TestSystem.h"

namespace morvel::testing {

// Windows keeps access times loosely, and wine's reads set the host's.
std::int64_t reliableAccessTime(const EntryState&) {
  return 0;
}

}  // namespace morvel::testing
