#pragma once

#include <string>
#include <vector>

namespace morvel {

class FileSystem;

// The regular files that a killed run's rewrite left in a folder, as host
// paths, from the last pass over it; none where the folder is not there.
std::vector<std::string> leftoverTemporaries(FileSystem& files, const std::string& hostFolder);

}  // namespace morvel
