#include "platform/EntryState.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/SystemError.h"

namespace morvel {
namespace {

std::int64_t nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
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
  return state;
}

InputFile openUntouched(const std::string& hostPath) {
  constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
  int fd = open(hostPath.c_str(), kFlags | O_NOATIME);
  // Only the owner may ask for no access time; anyone else reads as usual.
  if (fd < 0 && errno == EPERM) fd = open(hostPath.c_str(), kFlags);
  if (fd < 0) failWithSystemError("open " + hostPath);
  FileHandle handle(fd);
  struct stat st {};
  if (fstat(fd, &st) != 0) failWithSystemError("fstat " + hostPath);
  if (!S_ISREG(st.st_mode)) throw Failure("not a regular file: " + hostPath);
  return InputFile(std::move(handle));
}

}  // namespace morvel
