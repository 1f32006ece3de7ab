#pragma once

#include <initializer_list>
#include <string_view>

namespace morvel {

struct Run;

// Appends the lines, each with CR LF, to the log named by logPath, in one
// write: over an old end-of-text mark in its last 128 bytes, else at its end.
void appendLogLines(Run& run, std::initializer_list<std::string_view> lines);

// The success entry.
void updateLog(Run& run);

}  // namespace morvel
