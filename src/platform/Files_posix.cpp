/*
 * Carries out the shared file operations with POSIX calls on plain descriptors. Reads and writes
 * at offsets use pread and pwrite, which leave the file position alone, so readSome can go through
 * the file in order between them. Calls cut short by a signal before moving a byte are repeated.
 */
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
std::string DiskReadable::readOnDisk(std::uint64_t offset, std::size_t count) const {
  const int fd = handle_.fd();
  std::string bytes(count, '\0');
  std::size_t got = 0;
  // pread may give less than asked: with count 100 and 60 bytes got, the next turn asks for 40 at
  // offset + 60.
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
  // Moving a handle onto itself would otherwise close the descriptor and keep its number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

void FileHandle::close() {
  // Given up before closing, so that the destructor cannot close the number again after a failure,
  // when another open may have it.
  const int fd = release();
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) failWithSystemError("close");
}

std::size_t writeSomeAt(NativeFile fd, std::string_view bytes, std::uint64_t offset) {
  for (;;) {
    const ssize_t n = pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failWithSystemError("write");
    // A zero returned here would keep writeCounting looping forever.
    if (n == 0) throw Failure("write wrote nothing");
    return static_cast<std::size_t>(n);
  }
}

void flushToDisk(NativeFile fd, bool device) {
  // A device such as /dev/null takes the bytes but has nothing to flush.
  if (fsync(fd) != 0 && !(device && errno == EINVAL)) failWithSystemError("fsync");
}

FileHandle duplicateHandle(const FileHandle& handle) {
  FileHandle copy(dup(handle.fd()));
  if (copy.fd() < 0) failWithSystemError("dup");
  return copy;
}

std::uint64_t sizeOf(NativeFile fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) failWithSystemError("fstat");
  return static_cast<std::uint64_t>(st.st_size);
}

bool truncateTo(NativeFile fd, std::uint64_t length) {
  return ftruncate(fd, static_cast<off_t>(length)) == 0;
}

// Nothing else to do: an unlink that fails leaves the empty file.
void removeOrEmpty(const std::string& hostPath, NativeFile fd) {
  removeIfStillNamed(hostPath, fd);
}

std::size_t DiskInputFile::readSome(char* buffer, std::size_t capacity) {
  for (;;) {
    // Goes on from the descriptor's own position; 0 means the end.
    const ssize_t n = ::read(handle_.fd(), buffer, capacity);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failWithSystemError("read");
    return static_cast<std::size_t>(n);
  }
}

}  // namespace morvel
