#include <windows.h>

#include <limits>

#include "platform/Failure.h"
#include "platform/Files.h"

namespace morvel {
namespace {

constexpr std::size_t kOutputBuffer = 1 << 16;
// One call moves at most this much, well inside a DWORD.
constexpr std::size_t kChunk = 1 << 30;

OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return where;
}

// The null device and the like: no length, nothing to flush.
bool isDisk(NativeFile file) {
  return GetFileType(file) == FILE_TYPE_DISK;
}

}  // namespace

std::uint64_t ReadableFile::length() const {
  if (!isDisk(handle_.fd())) return 0;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle_.fd(), &size)) failWithLastError("GetFileSizeEx");
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::string ReadableFile::readAt(std::uint64_t offset, std::size_t count) const {
  // A read at an offset moves the file pointer here, unlike pread: put it back
  // for the reads from the start.
  const bool disk = isDisk(handle_.fd());
  LARGE_INTEGER pointer{};
  if (disk && !SetFilePointerEx(handle_.fd(), LARGE_INTEGER{}, &pointer, FILE_CURRENT)) {
    failWithLastError("SetFilePointerEx");
  }
  std::string bytes(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    OVERLAPPED where = at(offset + got);
    DWORD n = 0;
    const DWORD wanted = static_cast<DWORD>(std::min(count - got, kChunk));
    if (!ReadFile(handle_.fd(), bytes.data() + got, wanted, &n, &where)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      failWithLastError("ReadFile");
    }
    if (n == 0) break;
    got += n;
  }
  if (disk && !SetFilePointerEx(handle_.fd(), pointer, nullptr, FILE_BEGIN)) {
    failWithLastError("SetFilePointerEx");
  }
  bytes.resize(got);
  return bytes;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ != kNoFile) CloseHandle(fd_);
    fd_ = other.release();
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (fd_ != kNoFile) CloseHandle(fd_);
}

NativeFile FileHandle::release() {
  const NativeFile fd = fd_;
  fd_ = kNoFile;
  return fd;
}

void FileHandle::close() {
  const NativeFile fd = release();
  if (fd != kNoFile && !CloseHandle(fd)) failWithLastError("CloseHandle");
}

void writeAll(NativeFile fd, std::string_view bytes, std::uint64_t offset) {
  while (!bytes.empty()) {
    OVERLAPPED where = at(offset);
    DWORD n = 0;
    const DWORD wanted = static_cast<DWORD>(std::min(bytes.size(), kChunk));
    if (!WriteFile(fd, bytes.data(), wanted, &n, &where)) failWithLastError("WriteFile");
    if (n == 0) throw Failure("WriteFile wrote nothing");
    bytes.remove_prefix(n);
    offset += n;
  }
}

std::size_t InputFile::readSome(char* buffer, std::size_t capacity) {
  DWORD n = 0;
  const DWORD wanted = static_cast<DWORD>(std::min(capacity, kChunk));
  if (!ReadFile(handle_.fd(), buffer, wanted, &n, nullptr)) {
    if (GetLastError() == ERROR_HANDLE_EOF || GetLastError() == ERROR_BROKEN_PIPE) return 0;
    failWithLastError("ReadFile");
  }
  return n;
}

void UpdateFile::writeAt(std::uint64_t offset, std::string_view bytes) {
  writeAll(handle_.fd(), bytes, offset);
  if (isDisk(handle_.fd()) && !FlushFileBuffers(handle_.fd()))
    failWithLastError("FlushFileBuffers");
}

void OutputFile::write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kOutputBuffer) flushBuffer();
}

void OutputFile::flushBuffer() {
  writeAll(handle_.fd(), buffer_, written_);
  written_ += buffer_.size();
  buffer_.clear();
}

void OutputFile::close() {
  flushBuffer();
  handle_.close();
}

}  // namespace morvel
