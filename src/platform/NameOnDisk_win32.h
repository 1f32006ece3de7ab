#pragma once

#include <string>

namespace morvel {

// On Windows, whose file system ignores letter case but keeps it: the host
// path with its last name spelt as the folder holds it, so that a file put
// in its place keeps that name; the path as it is when nothing is there.
std::string nameOnDisk(const std::string& hostPath);

}  // namespace morvel
