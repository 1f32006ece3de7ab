#include "platform/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/SafeOpen_posix.h"
#include "platform/SystemError.h"

namespace morvel {
std::uint64_t DiskReadable::lengthOnDisk() const {
  struct stat st {};
  if (fstat(handle_.fd(), &st) != 0) failWithSystemError("fstat");
  return static_cast<std::uint64_t>(st.st_size);
}

std::string DiskReadable::readOnDisk(std::uint64_t offset, std::size_t count) const {
  const int fd = handle_.fd();
  std::string bytes(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = pread(fd, bytes.data() + got, count - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failWithSystemError("pread");
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

NativeFile FileHandle::release() {
  const NativeFile fd = fd_;
  fd_ = kNoFile;
  return fd;
}

void FileHandle::close() {
  const int fd = release();
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) failWithSystemError("close");
}

void writeAll(NativeFile fd, std::string_view bytes, std::uint64_t offset) {
  while (!bytes.empty()) {
    const ssize_t n = pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) failWithSystemError("write");
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
}

std::size_t DiskInputFile::readSome(char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t n = ::read(handle_.fd(), buffer, capacity);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failWithSystemError("read");
    return static_cast<std::size_t>(n);
  }
}

void DiskUpdateFile::writeAndClose(std::uint64_t offset, std::string_view bytes) {
  const std::uint64_t length = lengthOnDisk();
  // On a 32-bit system a file may hold more than memory can.
  if (offset < length && length - offset > std::numeric_limits<std::size_t>::max()) {
    throw Failure("too large to keep for putting back");
  }
  const std::string saved =
      offset < length ? readOnDisk(offset, static_cast<std::size_t>(length - offset)) : "";
  // A second descriptor keeps the file, and its lock, for putting it back
  // when the close itself reports a failed write.
  FileHandle spare(dup(handle_.fd()));
  if (spare.fd() < 0) failWithSystemError("dup");
  std::size_t written = 0;
  try {
    while (written < bytes.size()) {
      const ssize_t n = pwrite(handle_.fd(), bytes.data() + written, bytes.size() - written,
                               static_cast<off_t>(offset + written));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) failWithSystemError("write");
      written += static_cast<std::size_t>(n);
    }
    // A device such as /dev/null takes the bytes but has nothing to flush.
    if (fsync(handle_.fd()) != 0 && !(device_ && errno == EINVAL)) failWithSystemError("fsync");
    handle_.close();
  } catch (...) {
    if (!device_) putBack(spare.fd(), offset, length, saved, written);
    throw;
  }
}

// Best effort: the Failure that brought us here goes on whatever this meets.
void DiskUpdateFile::putBack(NativeFile fd, std::uint64_t offset, std::uint64_t length,
                             std::string_view saved, std::uint64_t written) {
  if (created_) {
    // Still under its lock, and holding nothing but this run's bytes: only
    // then may it go, and another run that waits for it finds its name gone.
    struct stat open {};
    if (fstat(fd, &open) == 0 && static_cast<std::uint64_t>(open.st_size) <= written) {
      removeIfStillNamed(hostPath_, fd);
    }
    return;
  }
  if (offset + written > length && ftruncate(fd, static_cast<off_t>(length)) != 0) return;
  const std::string_view changed = saved.substr(0, static_cast<std::size_t>(written));
  std::size_t done = 0;
  while (done < changed.size()) {
    const ssize_t n =
        pwrite(fd, changed.data() + done, changed.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
  fsync(fd);
}

}  // namespace morvel
