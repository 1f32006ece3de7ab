/*
 * Separates looking at a path from opening it. lookAt takes a handle that only identifies the
 * entry, the caller decides by its kind, and reopen turns that same handle into one for reading or
 * writing, so a name that changes in between cannot lead to another file. The device and inode
 * pair serves as a file's identity wherever a name has to be compared with an open file.
 */
#include "platform/SafeOpen_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include "platform/SystemError.h"

namespace morvel {
namespace {

constexpr mode_t kNewFileMode = 0666;

EntryKind kindOf(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return EntryKind::RegularFile;
  // Known by its device number rather than its path, so a link to it or another node for it counts
  // too.
  if (S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3)) return EntryKind::NullDevice;
  return EntryKind::Other;
}

struct stat statOf(int fd, const std::string& what) {
  struct stat st {};
  if (fstat(fd, &st) != 0) failWithSystemError("fstat " + what);
  return st;
}

}  // namespace

Entry lookAt(const std::string& hostPath) {
  Entry entry;
  // A path handle: a FIFO or a device is named here, never opened.
  int fd = open(hostPath.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return entry;
    failWithSystemError("look up " + hostPath);
  }
  entry.handle = FileHandle(fd);
  struct stat st = statOf(fd, hostPath);
  if (S_ISLNK(st.st_mode)) {
    // O_NOFOLLOW with O_PATH yields the link itself. The second open follows it, and its handle
    // replaces the link's, so kind, device and inode describe the target.
    entry.link = true;
    fd = open(hostPath.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
      if (errno != ENOENT) failWithSystemError("look up " + hostPath);
      // The handle is still the link's own here, and device and inode stay 0.
      entry.kind = EntryKind::DanglingLink;
      return entry;
    }
    entry.handle = FileHandle(fd);
    st = statOf(fd, hostPath);
  }
  entry.kind = kindOf(st);
  entry.device = st.st_dev;
  entry.inode = st.st_ino;
  return entry;
}

FileHandle reopen(const Entry& entry, int flags, const std::string& hostPath) {
  // Opening this path reaches the file held by the handle, even if it has been renamed or its name
  // now belongs to another file.
  const std::string self = "/proc/self/fd/" + std::to_string(entry.handle.fd());
  int fd = open(self.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    // No /proc: open by name, and make sure it is still the file looked at.
    fd = open(hostPath.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
      const struct stat st = statOf(fd, hostPath);
      // Both must match, as inode numbers are unique only within one device.
      if (st.st_dev != entry.device || st.st_ino != entry.inode) {
        ::close(fd);
        throw Failure("replaced while opening " + hostPath);
      }
    }
  }
  if (fd < 0) failWithSystemError("open " + hostPath);
  FileHandle handle(fd);
  // O_NONBLOCK was wanted only for the open itself; later reads and writes on the handle should
  // block as usual.
  if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) failWithSystemError("fcntl");
  return handle;
}

std::optional<FileHandle> createNew(const std::string& hostPath, int flags) {
  const int fd =
      open(hostPath.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
  if (fd >= 0) return FileHandle(fd);
  // O_EXCL makes the check and the creation one step, so of two runs creating the same name only
  // one gets a handle. A link counts as existing even when it dangles.
  if (errno == EEXIST) return std::nullopt;
  failWithSystemError("create " + hostPath);
}

FileHandle openRegularForReading(const std::string& hostPath) {
  const Entry entry = lookAt(hostPath);
  if (entry.kind == EntryKind::Absent || entry.kind == EntryKind::DanglingLink) {
    throw Failure("no such file: " + hostPath);
  }
  if (entry.kind != EntryKind::RegularFile) throw Failure("not a regular file: " + hostPath);
  return reopen(entry, O_RDONLY, hostPath);
}

FolderStream openFolderStream(const std::string& hostFolder) {
  // O_DIRECTORY makes the open fail on anything but a folder.
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;
  int fd = open(hostFolder.c_str(), kFlags | O_NOATIME);
  // Only the owner may ask for no access time; anyone else reads as usual.
  if (fd < 0 && errno == EPERM) fd = open(hostFolder.c_str(), kFlags);
  if (fd < 0) return nullptr;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    // close may overwrite errno, which callers read to learn why they got null.
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return FolderStream(dir);
}

// stat follows links, so a link that leads to the open file counts as naming it.
bool stillNames(const std::string& hostPath, const FileHandle& handle) {
  struct stat named {};
  if (stat(hostPath.c_str(), &named) != 0) {
    if (errno == ENOENT) return false;
    failWithSystemError("stat " + hostPath);
  }
  const struct stat open = statOf(handle.fd(), hostPath);
  return named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Errors are swallowed: if either lookup fails, nothing is deleted.
void removeIfStillNamed(const std::string& hostPath, NativeFile file) noexcept {
  struct stat named {};
  struct stat open {};
  if (stat(hostPath.c_str(), &named) == 0 && fstat(file, &open) == 0 &&
      named.st_dev == open.st_dev && named.st_ino == open.st_ino) {
    unlink(hostPath.c_str());
  }
}

}  // namespace morvel
