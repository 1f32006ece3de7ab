#pragma once

#include <initializer_list>
#include <string_view>

namespace morvel {

struct Run;
struct LockWait;

// Opens the log and takes its lock, with the folders' locks and before the
// run changes anything, so that a wait for it leaves everything as it was;
// a log it makes goes again unless an entry is written. A log that cannot be
// opened is left for its entry to fail on.
void lockLog(Run& run, const LockWait& wait);

// Appends the lines, each with CR LF, to the log named by logPath, in one
// write: over an old end-of-text mark in its last 128 bytes, else at its end.
// All or nothing: a failure leaves the log as it was. The log lockLog opened,
// or else one opened now, waiting for another run's entry, said on the status
// line when `status` is what it shows (a failure screen has no status line).
void appendLogLines(Run& run, std::initializer_list<std::string_view> lines,
                    std::string_view status = {});

// The success entry.
void updateLog(Run& run);

}  // namespace morvel
