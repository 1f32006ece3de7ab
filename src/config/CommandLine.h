#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvel {

struct Run;

// The command tail with its leading blanks removed, cut at a CR or NUL, a-z in
// upper case.
std::string commandTextOf(std::string_view commandTail);

// The command text cut at its first " LOG:": the control path without the
// blanks around it, and the log path, everything after "LOG:" as it stands.
struct CommandPaths {
  std::string controlPath;
  std::string logPath;
};
std::optional<CommandPaths> cutAtLog(std::string_view commandText);

// What a command text asks for, tested in this order: nothing given; a "?"
// or a "VER" anywhere in it, paths and all; no " LOG:" to cut at; the paths.
enum class CommandForm { Empty, Usage, Version, NoLog, Paths };
CommandForm commandFormOf(std::string_view commandText);

// Stores controlPath and logPath, or shows the usage, banner, version or
// command-line error screen and ends the run.
void parseCommandLine(Run& run);

}  // namespace morvel
