#include <windows.h>

#include "platform/SystemError.h"

namespace morvel {

void failWithSystemError(const std::string& what) {
  throw Failure(what + ": error " + std::to_string(GetLastError()));
}

}  // namespace morvel
