#pragma once

#include <memory>

#include "dos/ScreenCells.h"
#include "text/ByteSink.h"

namespace morvel {

// Draws every operation at once with ECMA-48 sequences, code page 437 glyphs
// in UTF-8, and leaves the cursor where the model has it.
std::unique_ptr<ConsoleObserver> makeLiveTerminal(ByteSink& out);
// No escape sequences: the bells as they sound, and the screen as plain text
// when the run is over.
std::unique_ptr<ConsoleObserver> makePlainOutput(ByteSink& out);
// The status line alone, on one line of a terminal, rewritten as it
// changes and blanked at the end.
std::unique_ptr<ConsoleObserver> makeStatusEcho(ByteSink& out);
// What standard output is: a console the system draws itself (Windows), a
// terminal drawn live, or a pipe or file given the plain output.
std::unique_ptr<ConsoleObserver> makeStandardOutputTerminal();

}  // namespace morvel
