#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "run/HeaderLayout.h"

namespace morvel {

struct Run;
class TextReader;

// The subject is searched no further than the largest 16-bit signed offset,
// so that a header without its NUL ends the run instead of reading on.
inline constexpr std::size_t kLastSubjectOffset = 32'766;

// The subject of a stored message from its first bytes: from HeaderField::subject
// up to the first NUL, reads past the end giving NUL. A Failure when it has
// not ended by kLastSubjectOffset.
std::string subjectOf(std::string_view messageStart);

// Reads a stored message's first text line: it marks the compiler's own when
// it holds MAKENL in any letter case.
bool writtenByCompiler(TextReader& reader);

// Walks down from the highest number to the newest message whose first line
// holds MAKENL, deleting empty files on the way, and reads its subject; or
// ends through failNoMessage.
void locateCompilerMessage(Run& run);

}  // namespace morvel
