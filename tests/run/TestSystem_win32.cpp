#include "TestSystem.h"

#include <stdexcept>

namespace morvel::testing {

// Windows keeps access times loosely, and wine's reads set the host's.
std::int64_t reliableAccessTime(const EntryState&) {
  return 0;
}

void setAccessTime(const std::filesystem::path&, std::int64_t) {
  throw std::logic_error("not asked on Windows");
}

const char* nullDevicePath() {
  return "NUL";
}

}  // namespace morvel::testing
