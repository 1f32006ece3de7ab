#pragma once

#include <string>

#include "platform/Platform.h"

namespace morvel {

// Has the command interpreter carry out one command and waits for it: the
// program that COMSPEC names, or, without COMSPEC, the built-in stand-in,
// which knows only `dir <folder>\<pattern>><file>`. Before a real interpreter
// starts, a command that could do more than name a folder is refused.
void runInterpreterCommand(Platform& platform, const std::string& command);

}  // namespace morvel
