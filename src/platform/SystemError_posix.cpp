#include <cerrno>
#include <cstring>

#include "platform/SystemError.h"

namespace morvel {

void failWithSystemError(const std::string& what) {
  throw Failure(what + ": " + std::strerror(errno));
}

}  // namespace morvel
