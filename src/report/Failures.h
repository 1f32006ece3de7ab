#pragma once

#include <string_view>

namespace morvel {

// The alerts as the screen shows them, padded with a blank each side.
inline constexpr std::string_view kNoMessageAlert = " Unable to locate any MNL messages ";
inline constexpr std::string_view kNoControlFileAlert = " Unable to locate ctl file ";
// The fatal screen's first line.
inline constexpr std::string_view kFatalErrorLine = "     FATAL ERROR    ";

struct Run;

// No message of the compiler to rewrite: alert, two bells, log entry, end.
[[noreturn]] void failNoMessage(Run& run);

// No usable control file: alert with its path, two bells, a log entry when a
// log path was given, end.
[[noreturn]] void failNoControlFile(Run& run);

// The screen every unexpected failure ends on; writes no file.
[[noreturn]] void failFatal(Run& run);

}  // namespace morvel
