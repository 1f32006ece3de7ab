#pragma once

#include <string_view>

namespace morvel {

// The alerts as the screen shows them, padded with a blank each side.
inline constexpr std::string_view kNoMessageAlert = " Unable to locate any MNL messages ";
inline constexpr std::string_view kNoControlFileAlert = " Unable to locate ctl file ";

struct Run;

// No message of the compiler to rewrite: alert, two bells, log entry, end.
[[noreturn]] void failNoMessage(Run& run);

// No usable control file: alert with its path, two bells, a log entry when a
// log path was given, end.
[[noreturn]] void failNoControlFile(Run& run);

}  // namespace morvel
