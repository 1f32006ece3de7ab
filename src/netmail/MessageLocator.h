#pragma once

#include <string>
#include <string_view>

namespace morvel {

struct Run;

// The subject of a stored message from its first bytes: from offset 72 up to
// the first NUL, reads past the end giving NUL. A Failure when it has not
// ended by offset 32,766.
std::string subjectOf(std::string_view messageStart);

// Walks down from the highest number to the newest message whose first line
// holds MAKENL, deleting empty files on the way, and reads its subject; or
// ends through failNoMessage.
void locateCompilerMessage(Run& run);

}  // namespace morvel
