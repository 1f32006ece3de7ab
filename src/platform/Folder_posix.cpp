#include "platform/Folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "dos/FolderIndex.h"
#include "platform/FileSystem.h"
#include "platform/SystemError.h"

namespace morvel {
namespace {

constexpr mode_t kNewFileMode = 0666;

// Only "no such entry" means that a name is not there.
bool isThere(int folder, const std::string& name) {
  struct stat st {};
  if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return true;
  if (errno != ENOENT) failWithSystemError("look up " + name);
  return false;
}

}  // namespace

std::optional<Folder::Entry> DiskFolder::openExisting(const std::string& name) {
  // Opened for reading only, without blocking; the touch's write access is
  // asked of the file system instead. So a FIFO or a device is never opened
  // for writing, not even through a link.
  constexpr int kReading = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const int folder = handle_.fd();
  int fd = openat(folder, name.c_str(), kReading | O_NOFOLLOW);
  if (fd < 0 && errno == ENOENT) return std::nullopt;
  if (fd < 0 && errno == ELOOP) {
    struct stat target {};
    if (fstatat(folder, name.c_str(), &target, 0) != 0)
      failWithSystemError("open " + hostPathOf(name));
    if (!S_ISREG(target.st_mode)) throw Failure("not a regular file: " + hostPathOf(name));
    fd = openat(folder, name.c_str(), kReading);
  }
  if (fd < 0) failWithSystemError("open " + hostPathOf(name));
  FileHandle handle(fd);
  struct stat st {};
  if (fstat(fd, &st) != 0) failWithSystemError("fstat " + hostPathOf(name));
  if (!S_ISREG(st.st_mode)) throw Failure("not a regular file: " + hostPathOf(name));
  if (faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0)
    failWithSystemError("touch " + hostPathOf(name));
  return Entry{name, std::make_unique<DiskInputFile>(std::move(handle))};
}

Folder::Entry DiskFolder::touchAndOpen(std::string_view name) {
  const std::string exact(name);
  if (const auto message = parseMessageName(name)) {
    const std::vector<std::string> others =
        files_.completeIndex(hostFolder_).otherCaseNames(*message);
    if (!others.empty()) {
      if (auto entry = openExisting(exact)) return std::move(*entry);
      for (const std::string& other : others) {
        if (auto entry = openExisting(other)) return std::move(*entry);
      }
    }
  } else if (!isThere(handle_.fd(), exact)) {
    if (const auto other = files_.otherCase(hostFolder_, name)) {
      if (auto entry = openExisting(*other)) return std::move(*entry);
    }
  }
  // A missing file is made by this very open, so it can be nothing else.
  const int made = openat(handle_.fd(), exact.c_str(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
  if (made >= 0) return {exact, std::make_unique<DiskInputFile>(FileHandle(made))};
  if (errno != EEXIST) failWithSystemError("touch " + hostPathOf(exact));
  if (auto entry = openExisting(exact)) return std::move(*entry);
  failWithSystemError("open " + hostPathOf(exact));
}

std::string DiskFolder::hostPathOf(const std::string& name) const {
  return hostFolder_ + "/" + name;
}

void DiskFolder::remove(std::string_view name) {
  const std::string entry(name);
  if (unlinkat(handle_.fd(), entry.c_str(), 0) != 0) {
    failWithSystemError("delete " + hostPathOf(entry));
  }
}

}  // namespace morvel
