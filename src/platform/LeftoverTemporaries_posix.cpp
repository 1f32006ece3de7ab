/*
 * Picks leftover temporaries out of the folder index's hidden names, then checks each against the
 * disk, since the index may be older than the folder's present state. The folder is opened once
 * and names are looked up relative to that handle, so they all refer to the same folder.
 */
#include "platform/LeftoverTemporaries.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "dos/FolderIndex.h"
#include "dos/TemporaryName.h"
#include "platform/FileSystem.h"
#include "platform/SystemError.h"

namespace morvel {

std::vector<std::string> leftoverTemporaries(FileSystem& files, const std::string& hostFolder) {
  // The names come from the listing's pass over the folder, when it made one.
  const FolderIndex& index = files.completeIndex(hostFolder);
  const int fd = open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return {};
    failWithSystemError("open folder " + hostFolder);
  }
  const FileHandle folder(fd);
  std::vector<std::string> found;
  for (const std::string& name : index.hiddenNames()) {
    if (!isTemporaryName(name)) continue;
    struct stat st {};
    // A symbolic link is judged as itself, so it never counts as a regular file, whatever it
    // points to.
    if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // Gone since the pass that noted it, so there is nothing left over under this name.
      if (errno == ENOENT) continue;
      failWithSystemError("look up " + hostFolder + "/" + name);
    }
    // The root already is a slash: folder / and name X give /X, not //X.
    if (S_ISREG(st.st_mode)) found.push_back((hostFolder == "/" ? "" : hostFolder) + "/" + name);
  }
  return found;
}

}  // namespace morvel
