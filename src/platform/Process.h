#pragma once

#include <string>

namespace morvel {

// A reader that goes away, or a file-size limit, must not end the run half
// way: the failing write goes to the error trap like any other.
void keepRunningOnFailedWrites();

// The folder the process was started in, "." when it cannot be named.
std::string currentFolder();

}  // namespace morvel
