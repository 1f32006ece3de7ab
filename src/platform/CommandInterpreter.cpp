#include "platform/CommandInterpreter.h"

#include "dos/ListingCommand.h"
#include "platform/DirListing.h"
#include "text/Failure.h"

namespace morvel {
namespace {

ListingCommand parseBuiltin(std::string_view text) {
  const auto command = parseListingCommand(text);
  if (!command) throw Failure("the built-in interpreter does not know this command");
  return *command;
}

void refuseUnsafe(const std::string& command) {
  if (refusedForInterpreter(command)) throw Failure("refused command for the interpreter");
}

}  // namespace

void refuseCommand(Platform& platform, const std::string& command) {
  if (platform.commandInterpreter()) {
    refuseUnsafe(command);
  } else {
    // Parsed only for the Failure it may throw; the result is dropped.
    parseBuiltin(command);
  }
}

void runBuiltinCommand(FileSystem& files, const std::string& command) {
  const ListingCommand builtin = parseBuiltin(command);
  writeDirListing(files, builtin.folder, builtin.pattern, builtin.target);
}

void runInterpreterCommand(Platform& platform, const std::string& command) {
  const auto interpreter = platform.commandInterpreter();
  if (!interpreter) {
    runBuiltinCommand(platform.files(), command);
    return;
  }
  refuseUnsafe(command);
  platform.runProgram(*interpreter, {"/C", command});
}

}  // namespace morvel
