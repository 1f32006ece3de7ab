#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace morvel {

// Each entry that `pattern` (a host path ending in a wildcard) finds, in the
// folder's own order. A folder that is not there finds nothing; any other
// error is a Failure.
void forEachFound(const std::string& pattern,
                  const std::function<void(const WIN32_FIND_DATAW&)>& visit);

}  // namespace morvel
