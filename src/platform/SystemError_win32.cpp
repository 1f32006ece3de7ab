/*
 * Reports GetLastError's number, so call it straight after the failing call.
 */
#include "platform/SystemError.h"

#include <windows.h>

namespace morvel {

void failWithSystemError(const std::string& what) {
  throw Failure(what + ": error " + std::to_string(GetLastError()));
}

}  // namespace morvel
