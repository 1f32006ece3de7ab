#pragma once

#include <initializer_list>
#include <string_view>

namespace morvel {

struct Run;

// Appends the lines, each with CR LF, to the log named by logPath, in one
// write: over an old end-of-text mark in its last 128 bytes, else at its end.
// All or nothing: a failure leaves the log as it was. Another run's entry is
// waited for, said on the status line when `status` is what it shows (a
// failure screen has no status line).
void appendLogLines(Run& run, std::initializer_list<std::string_view> lines,
                    std::string_view status = {});

// The success entry.
void updateLog(Run& run);

}  // namespace morvel
