#include "TestSystem.h"

namespace morvel::testing {

std::int64_t reliableAccessTime(const EntryState& entry) {
  return entry.accessed;
}

}  // namespace morvel::testing
