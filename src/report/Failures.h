#pragma once

namespace morvel {

struct Run;

// No message of the compiler to rewrite: alert, two bells, log entry, end.
[[noreturn]] void failNoMessage(Run& run);

// No usable control file: alert with its path, two bells, a log entry when a
// log path was given, end.
[[noreturn]] void failNoControlFile(Run& run);

}  // namespace morvel
