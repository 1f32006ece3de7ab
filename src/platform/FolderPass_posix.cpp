/*
 * Reads a folder's names in a single stream and hands each one to both the index and the search
 * for a spelling in other case. The index is marked complete only once the stream has ended, or
 * where the folder is absent; a read error leaves as a Failure before that.
 */
#include "platform/FolderPass.h"

#include <dirent.h>

#include <cerrno>
#include <memory>

#include "platform/SafeOpen_posix.h"
#include "platform/SystemError.h"

namespace morvel {
std::optional<std::string> passOverFolder(const std::string& hostFolder, std::string_view name,
                                          FolderIndex& index) {
  FolderStream dir = openFolderStream(hostFolder);
  OtherCaseSearch search(name);
  if (!dir) {
    if (errno != ENOENT) failWithSystemError("open folder " + hostFolder);
    index.complete();
    return std::nullopt;
  }
  for (;;) {
    // readdir returns null at the end and on an error alike; only an errno cleared beforehand
    // tells them apart.
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) failWithSystemError("read folder " + hostFolder);
      break;
    }
    const std::string_view candidate(entry->d_name);
    index.note(candidate);
    search.consider(candidate);
  }
  index.complete();
  return search.found();
}

}  // namespace morvel
