/*
 * Asks getcwd for the current folder, doubling the buffer after each failure and settling for "."
 * past 1 MiB.
 */
#include "platform/Process.h"

#include <unistd.h>

namespace morvel {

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
