#include <string>

#include "app/Driver.h"
#include "platform/Process.h"
#include "platform/Terminal.h"
#include "run/Run.h"

int main(int argc, char** argv) {
  morvel::keepRunningOnFailedWrites();
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  try {
    auto terminal = morvel::makeStandardOutputTerminal();
    morvel::SystemPlatform platform(morvel::currentFolder());
    morvel::Console console(terminal.get());
    morvel::Run run(platform, console, std::move(tail));
    morvel::runMorvel(run);
  } catch (...) {
    // Nothing can be shown without memory for the screen itself.
  }
  return 0;
}
