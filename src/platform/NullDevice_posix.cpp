/*
 * Supplies the null device's path on POSIX systems.
 */
#include "platform/NullDevice.h"

namespace morvel {

std::string_view nullDevicePath() {
  return "/dev/null";
}

}  // namespace morvel
