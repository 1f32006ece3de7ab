#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morvel {

// A DOS path taken apart: drive letter dropped, folders split at either
// separator, runs of separators counted as one.
struct DosPath {
  bool fromRoot = false;           // began with a separator
  std::vector<std::string> steps;  // names as written, none empty
};

// Refuses (Failure) an empty path, bytes below 0x20, the wildcard and
// redirection characters, and a colon anywhere but after a leading drive letter.
DosPath parseDosPath(std::string_view text);

}  // namespace morvel
