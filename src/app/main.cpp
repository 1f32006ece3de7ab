#include <unistd.h>

#include <csignal>
#include <string>

#include "app/Driver.h"
#include "platform/Terminal.h"

namespace {

std::string currentFolder() {
  std::string folder(4096, '\0');
  while (getcwd(folder.data(), folder.size()) == nullptr) {
    if (folder.size() > (1u << 20)) return ".";
    folder.resize(folder.size() * 2);
  }
  folder.resize(folder.find('\0'));
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that goes away, or a file-size limit, must not end the run half
  // way: the failing write goes to the error trap like any other.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  try {
    auto terminal = morvel::makeStandardOutputTerminal();
    morvel::SystemPlatform platform(currentFolder());
    morvel::Console console(terminal.get());
    morvel::Run run(platform, console, std::move(tail));
    morvel::runMorvel(run);
  } catch (...) {
    // Nothing can be shown without memory for the screen itself.
  }
  return 0;
}
