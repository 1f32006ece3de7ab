#include "platform/CommandInterpreter.h"

#include <algorithm>

#include "dos/Failure.h"
#include "platform/DirListing.h"

namespace morvel {
namespace {

struct BuiltinCommand {
  std::string_view folder;
  std::string_view pattern;
  std::string_view target;
};

// The one command form the stand-in understands.
BuiltinCommand parseBuiltin(std::string_view text) {
  constexpr std::string_view kVerb = "dir ";
  const auto arrow = text.find('>');
  if (!text.starts_with(kVerb) || arrow == std::string_view::npos ||
      text.find('>', arrow + 1) != std::string_view::npos) {
    throw Failure("the built-in interpreter does not know this command");
  }
  const std::string_view what = text.substr(kVerb.size(), arrow - kVerb.size());
  const std::string_view target = text.substr(arrow + 1);
  const auto separator = what.find_last_of("\\/");
  if (separator == std::string_view::npos || target.empty()) {
    throw Failure("the built-in interpreter does not know this command");
  }
  return {what.substr(0, separator + 1), what.substr(separator + 1), target};
}

// The one redirection we put there, and none of the bytes that a shell-like
// interpreter reads as more than a name: control bytes, < | & " ; ` $.
void refuseUnsafe(const std::string& command) {
  constexpr std::string_view kRefused = "<|&\";`$";
  const bool unsafe = std::any_of(command.begin(), command.end(), [&](char c) {
    return static_cast<unsigned char>(c) < 0x20 || kRefused.find(c) != std::string_view::npos;
  });
  if (unsafe || std::count(command.begin(), command.end(), '>') != 1) {
    throw Failure("refused command for the interpreter");
  }
}

}  // namespace

void refuseCommand(Platform& platform, const std::string& command) {
  if (platform.commandInterpreter()) {
    refuseUnsafe(command);
  } else {
    parseBuiltin(command);
  }
}

void runBuiltinCommand(FileSystem& files, const std::string& command) {
  const BuiltinCommand builtin = parseBuiltin(command);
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
