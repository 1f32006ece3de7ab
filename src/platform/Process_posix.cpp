/*
 * Supplies the process-wide settings and start folder that the rest of the program relies on.
 */
#include "platform/Process.h"

#include <unistd.h>

#include <csignal>

namespace morvel {

void keepRunningOnFailedWrites() {
  // Once ignored, these signals become plain write errors, EPIPE and EFBIG.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

std::string currentFolder() {
  std::string folder(4096, '\0');
  while (getcwd(folder.data(), folder.size()) == nullptr) {
    if (folder.size() > (1u << 20)) return ".";
    folder.resize(folder.size() * 2);
  }
  folder.resize(folder.find('\0'));
  return folder;
}

}  // namespace morvel
