/*
 * Reads errno, so call it before anything else can change it.
 */
#include "platform/SystemError.h"

#include <cerrno>
#include <cstring>

namespace morvel {

void failWithSystemError(const std::string& what) {
  throw Failure(what + ": " + std::strerror(errno));
}

}  // namespace morvel
