#pragma once

#include <string>

namespace morvel {

// The program itself, which the process entry of each system calls with the
// command tail: the arguments' bytes as Linux passes them, or on Windows
// turned into the ANSI code page. Returns the exit status.
int programMain(std::string commandTail);

}  // namespace morvel
