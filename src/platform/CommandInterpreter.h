#pragma once

#include <string>

#include "platform/Platform.h"

namespace morvel {

// Has the command interpreter carry out one command and waits for it: the
// interpreter the platform names, or, where it names none, the built-in
// stand-in, which knows only `dir <folder>\<pattern>><file>`. Before a real interpreter
// starts, a command is refused that holds a byte below 0x20, any of
// < | & " ; ` $, or a > other than the one before the file.
void runInterpreterCommand(Platform& platform, const std::string& command);

// The built-in stand-in alone, on `files`.
void runBuiltinCommand(FileSystem& files, const std::string& command);

// The Failure that runInterpreterCommand would meet before anything runs.
void refuseCommand(Platform& platform, const std::string& command);

}  // namespace morvel
