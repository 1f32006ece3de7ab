#pragma once

#include <cstddef>
#include <string_view>

#include "text/TextReader.h"

namespace morvel {

struct Run;

// The name of the listing file, in the current folder.
inline constexpr std::string_view kListingFile = "x.lax";

// The longest command the interpreter is given.
inline constexpr std::size_t kLongestCommand = 124;

// The highest message number above `start` at the start of a listing's file
// lines, in single precision; `start` when there is none.
float highestListedNumber(TextReader& listing, float start);

// Lists the netmail folder through the command interpreter and keeps the
// highest message number found, or ends through failNoMessage.
void scanNetmailFolder(Run& run);

}  // namespace morvel
