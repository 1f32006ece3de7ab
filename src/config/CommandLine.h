#pragma once

#include <string>
#include <string_view>

namespace morvel {

struct Run;

// The command tail with its leading blanks removed, cut at a CR or NUL, a-z in
// upper case.
std::string commandTextOf(std::string_view commandTail);

// Stores controlPath and logPath, or shows the usage, banner, version or
// command-line error screen and ends the run.
void parseCommandLine(Run& run);

}  // namespace morvel
