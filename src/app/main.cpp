#include <string>

#include "app/Driver.h"
#include "console/Terminal.h"
#include "platform/Process.h"
#include "platform/ProcessEntry.h"
#include "platform/SystemPlatform.h"
#include "run/Run.h"

int morvel::programMain(std::string commandTail) {
  try {
    auto terminal = makeStandardOutputTerminal();
    SystemPlatform platform(currentFolder());
    Console console(terminal.get());
    Run run(platform, console, std::move(commandTail));
    runMorvel(run);
  } catch (...) {
    // Nothing can be shown without memory for the screen itself.
  }
  return 0;
}
