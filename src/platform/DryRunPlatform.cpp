/*
 * Checks that the program could start before noting any doubt, then carries out its command
 * through the dry-run files.
 */
#include "platform/DryRunPlatform.h"

#include "platform/CommandInterpreter.h"
#include "text/Failure.h"

namespace morvel {

void DryRunPlatform::runProgram(const std::string& program,
                                const std::vector<std::string>& arguments) {
  if (!system_.canStart(program)) throw Failure("start " + program + ": cannot be started");
  files_.noteUnforeseen("what COMSPEC's " + program +
                        " lists, which decides the run (listed here as the built-in DIR lists it)");
  // Only the last argument is read, as the command itself, so the list must not be empty.
  runBuiltinCommand(files_, arguments.back());
}

}  // namespace morvel
