#pragma once

#include <string>

#include "text/Failure.h"

namespace morvel {

// Throws a Failure naming the operation and the system's own text for its
// last error (errno on Linux, GetLastError on Windows).
[[noreturn]] void failWithSystemError(const std::string& what);

}  // namespace morvel
