#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvel {

// A command that lists a folder into a file, `dir <folder><pattern>><file>`:
// the one form the built-in interpreter knows. The run's own lists *.MSG.
struct ListingCommand {
  std::string_view folder;   // up to its last separator, either kind
  std::string_view pattern;  // after it
  std::string_view target;   // the file after the one >
};

// The run's: the messages of `folder`, which ends in a backslash, into `target`.
std::string formatListingCommand(std::string_view folder, std::string_view target);

// `dir `, a folder with a separator, a pattern, one > and a file; parts view `text`.
std::optional<ListingCommand> parseListingCommand(std::string_view text);

// Refused before a real interpreter starts: a byte below 0x20, any of
// < | & " ; ` $, which a shell-like interpreter reads as more than a name,
// or a > other than the one before the file.
bool refusedForInterpreter(std::string_view command);

}  // namespace morvel
