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

bool isDosSeparator(char c);
// A letter and a colon at the path's start.
bool hasDriveLetter(std::string_view path);

// Refuses (Failure) an empty path, bytes below 0x20, the wildcard and
// redirection characters, and a colon anywhere but after a leading drive letter.
DosPath parseDosPath(std::string_view text);

// The folder a path's last name stands in, as written up to the separator
// before that name: "C:" or nothing where the name has no folder (the
// current one), the whole path where it names no file (a root or a drive).
std::string_view dosFolderOf(std::string_view path);

}  // namespace morvel
