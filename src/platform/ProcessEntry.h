#pragma once

#include <string>

namespace morvel {

// The program itself, which the process entry of each system calls with the
// command tail as code page 437 bytes. Returns the exit status.
int programMain(std::string commandTail);

}  // namespace morvel
