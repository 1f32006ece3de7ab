#pragma once

#include <memory>

#include "dos/ScreenCells.h"
#include "text/ByteSink.h"

namespace morvel {

// The process's standard output. A write that fails (a closed pipe) is
// dropped: the run goes on regardless.
ByteSink& standardOutput();
// A terminal that takes ECMA-48 sequences.
bool standardOutputIsTerminal();
// Standard error where it is a terminal (or a console); nothing where it is
// a pipe or a file, which wants no line rewritten in place.
ByteSink* standardErrorTerminal();
// A console window that the system draws cell by cell (Windows); nothing
// where standard output is drawn with bytes.
std::unique_ptr<ConsoleObserver> systemConsole();

}  // namespace morvel
