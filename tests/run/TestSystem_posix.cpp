/*
 * Answers the test support's questions about access times and the null device with POSIX calls.
 */
#include "TestSystem.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <stdexcept>

namespace morvel::testing {

std::int64_t reliableAccessTime(const EntryState& entry) {
  return entry.accessed;
}

void setAccessTime(const std::filesystem::path& path, std::int64_t nanoseconds) {
  // 1'500'000'000 becomes 1 second and 500'000'000 nanoseconds. UTIME_OMIT leaves the modification
  // time alone, and a link is changed itself, not its target.
  const timespec times[2] = {{static_cast<time_t>(nanoseconds / 1'000'000'000),
                              static_cast<long>(nanoseconds % 1'000'000'000)},
                             {0, UTIME_OMIT}};
  if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    throw std::runtime_error("utimensat " + path.string());
  }
}

const char* nullDevicePath() {
  return "/dev/null";
}

}  // namespace morvel::testing
