/*
 * Throws Failures on Windows: errno becomes words, GetLastError stays a number, as in "open x:
 * error 5".
 */
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "platform/Failure.h"

namespace morvel {

void failWithErrno(const std::string& what) {
  throw Failure(what + ": " + std::strerror(errno));
}

void failWithLastError(const std::string& what) {
  throw Failure(what + ": error " + std::to_string(GetLastError()));
}

}  // namespace morvel
