#include "platform/EntryState.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include "platform/SystemError.h"

namespace morvel {
namespace {

// Seconds are widened before the multiplication, so the product is 64-bit: 2 s and 5 ns give
// 2'000'000'005.
std::int64_t nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// The append-only and immutable flags, read through a descriptor that
// changes nothing; false where the file cannot be opened or has no flags.
bool flaggedAppendOnlyOrImmutable(const std::string& hostPath, bool folder) {
  const int fd = open(hostPath.c_str(),
                      O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOATIME | (folder ? O_DIRECTORY : 0));
  if (fd < 0) return false;
  int flags = 0;
  const bool known = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  ::close(fd);
  return known && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
}

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

EntryState entryState(const std::string& hostPath) {
  EntryState state;
  struct stat st {};
  if (lstat(hostPath.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return state;
    failWithSystemError("lstat " + hostPath);
  }
  state.link = S_ISLNK(st.st_mode);
  if (state.link && stat(hostPath.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return state;
    failWithSystemError("stat " + hostPath);
  }
  if (S_ISREG(st.st_mode)) {
    state.kind = EntryState::File;
  } else if (S_ISDIR(st.st_mode)) {
    state.kind = EntryState::Folder;
  } else {
    state.kind = EntryState::Other;
  }
  state.size = static_cast<std::uint64_t>(st.st_size);
  state.modified = nanoseconds(st.st_mtim);
  state.accessed = nanoseconds(st.st_atim);
  state.changed = nanoseconds(st.st_ctim);
  state.writable = faccessat(AT_FDCWD, hostPath.c_str(), W_OK, AT_EACCESS) == 0;
  state.readable = faccessat(AT_FDCWD, hostPath.c_str(), R_OK, AT_EACCESS) == 0;
  state.nullDevice = S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3);
  if (state.kind != EntryState::Other)
    state.appendOnlyOrImmutable =
        flaggedAppendOnlyOrImmutable(hostPath, state.kind == EntryState::Folder);
  state.othersMayWrite = state.kind == EntryState::Folder && (st.st_mode & (S_IWGRP | S_IWOTH)) &&
                         !(st.st_mode & S_ISVTX);
  // The entry itself is what a delete or rename meets, not what a link names.
  struct stat own {};
  struct stat folder {};
  const std::string parent = folderOf(hostPath);
  if (lstat(hostPath.c_str(), &own) == 0 && stat(parent.c_str(), &folder) == 0) {
    const uid_t me = geteuid();
    const bool stickyBars =
        (folder.st_mode & S_ISVTX) && me != 0 && own.st_uid != me && folder.st_uid != me;
    state.removable = faccessat(AT_FDCWD, parent.c_str(), W_OK | X_OK, AT_EACCESS) == 0 &&
                      !stickyBars && !(state.appendOnlyOrImmutable && !state.link) &&
                      !flaggedAppendOnlyOrImmutable(parent, true);
  }
  return state;
}

std::unique_ptr<InputFile> openUntouched(const std::string& hostPath) {
  constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
  int fd = open(hostPath.c_str(), kFlags | O_NOATIME);
  // Only the owner may ask for no access time; anyone else reads as usual.
  if (fd < 0 && errno == EPERM) fd = open(hostPath.c_str(), kFlags);
  if (fd < 0) failWithSystemError("open " + hostPath);
  FileHandle handle(fd);
  struct stat st {};
  if (fstat(fd, &st) != 0) failWithSystemError("fstat " + hostPath);
  if (!S_ISREG(st.st_mode)) throw Failure("not a regular file: " + hostPath);
  return std::make_unique<DiskInputFile>(std::move(handle));
}

}  // namespace morvel
