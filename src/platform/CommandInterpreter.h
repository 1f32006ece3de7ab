#pragma once

#include <string>

#include "platform/Platform.h"

namespace morvel {

// Has the command interpreter carry out one command and waits for it: the
// interpreter the platform names, or, where it names none, the built-in
// stand-in, which knows only a listing command (dos/ListingCommand.h). Before
// a real interpreter starts, the command is refused as refusedForInterpreter says.
void runInterpreterCommand(Platform& platform, const std::string& command);

// The built-in stand-in alone, on `files`.
void runBuiltinCommand(FileSystem& files, const std::string& command);

// The Failure that runInterpreterCommand would meet before anything runs.
void refuseCommand(Platform& platform, const std::string& command);

}  // namespace morvel
