#pragma once

#include <string>

namespace morvel {

// The folder the process was started in, "." when it cannot be named.
std::string currentFolder();

}  // namespace morvel
