/*
 * Supplies the null device's reserved name on Windows.
 */
#include "platform/NullDevice.h"

namespace morvel {

std::string_view nullDevicePath() {
  return "NUL";
}

}  // namespace morvel
