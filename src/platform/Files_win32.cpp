#include "platform/Files.h"

#include <windows.h>

#include <algorithm>

#include "platform/SystemError.h"
#include "platform/WidePath_win32.h"

namespace morvel {
namespace {

// One call moves at most this much, well inside a DWORD.
constexpr std::size_t kChunk = 1 << 30;

OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return where;
}

bool sameFile(HANDLE one, HANDLE other) {
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  return GetFileInformationByHandle(one, &a) && GetFileInformationByHandle(other, &b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// Removes the file open on `fd` by a handle of its own that asks for delete
// access, which the log's handle never has (a viewer's open would refuse it);
// only the very file open on `fd` goes. False where the system refuses.
bool removeByName(const std::string& hostPath, NativeFile fd) {
  const HANDLE named = CreateFileW(widePath(hostPath).c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  const FileHandle handle(named);
  FILE_DISPOSITION_INFO gone{TRUE};
  return sameFile(named, fd) &&
         SetFileInformationByHandle(named, FileDispositionInfo, &gone, sizeof gone);
}

// The null device and the like: no length, nothing to flush.
bool isDisk(NativeFile file) {
  return GetFileType(file) == FILE_TYPE_DISK;
}

}  // namespace

std::uint64_t DiskReadable::lengthOnDisk() const {
  if (!isDisk(handle_.fd())) return 0;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle_.fd(), &size)) failWithSystemError("GetFileSizeEx");
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::string DiskReadable::readOnDisk(std::uint64_t offset, std::size_t count) const {
  // A read at an offset moves the file pointer here, unlike pread: put it back
  // for the reads from the start.
  const bool disk = isDisk(handle_.fd());
  LARGE_INTEGER pointer{};
  if (disk && !SetFilePointerEx(handle_.fd(), LARGE_INTEGER{}, &pointer, FILE_CURRENT)) {
    failWithSystemError("SetFilePointerEx");
  }
  std::string bytes(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    OVERLAPPED where = at(offset + got);
    DWORD n = 0;
    const DWORD wanted = static_cast<DWORD>(std::min(count - got, kChunk));
    if (!ReadFile(handle_.fd(), bytes.data() + got, wanted, &n, &where)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      failWithSystemError("ReadFile");
    }
    if (n == 0) break;
    got += n;
  }
  if (disk && !SetFilePointerEx(handle_.fd(), pointer, nullptr, FILE_BEGIN)) {
    failWithSystemError("SetFilePointerEx");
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
  if (fd != kNoFile && !CloseHandle(fd)) failWithSystemError("CloseHandle");
}

void writeAll(NativeFile fd, std::string_view bytes, std::uint64_t offset) {
  while (!bytes.empty()) {
    OVERLAPPED where = at(offset);
    DWORD n = 0;
    const DWORD wanted = static_cast<DWORD>(std::min(bytes.size(), kChunk));
    if (!WriteFile(fd, bytes.data(), wanted, &n, &where)) failWithSystemError("WriteFile");
    if (n == 0) throw Failure("WriteFile wrote nothing");
    bytes.remove_prefix(n);
    offset += n;
  }
}

std::size_t DiskInputFile::readSome(char* buffer, std::size_t capacity) {
  DWORD n = 0;
  const DWORD wanted = static_cast<DWORD>(std::min(capacity, kChunk));
  if (!ReadFile(handle_.fd(), buffer, wanted, &n, nullptr)) {
    if (GetLastError() == ERROR_HANDLE_EOF || GetLastError() == ERROR_BROKEN_PIPE) return 0;
    failWithSystemError("ReadFile");
  }
  return n;
}

void DiskUpdateFile::writeAndClose(std::uint64_t offset, std::string_view bytes) {
  const std::uint64_t length = lengthOnDisk();
  const std::string saved =
      offset < length ? readOnDisk(offset, static_cast<std::size_t>(length - offset)) : "";
  // A second handle keeps the file, and its lock, for putting it back when
  // the close itself reports a failed write.
  HANDLE duplicate = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), handle_.fd(), GetCurrentProcess(), &duplicate, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    failWithSystemError("DuplicateHandle");
  }
  FileHandle spare(duplicate);
  std::uint64_t written = 0;
  try {
    while (written < bytes.size()) {
      OVERLAPPED where = at(offset + written);
      DWORD n = 0;
      const DWORD wanted =
          static_cast<DWORD>(std::min<std::uint64_t>(bytes.size() - written, kChunk));
      if (!WriteFile(handle_.fd(), bytes.data() + written, wanted, &n, &where)) {
        failWithSystemError("WriteFile");
      }
      if (n == 0) throw Failure("WriteFile wrote nothing");
      written += n;
    }
    // The null device takes the bytes but has nothing to flush.
    if (!device_ && !FlushFileBuffers(handle_.fd())) failWithSystemError("FlushFileBuffers");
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
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(fd, &size) || static_cast<std::uint64_t>(size.QuadPart) > written) return;
    if (removeByName(hostPath_, fd)) return;
    // Another program holds it open without delete sharing: empty, as it came.
    LARGE_INTEGER start{};
    if (SetFilePointerEx(fd, start, nullptr, FILE_BEGIN) && SetEndOfFile(fd)) FlushFileBuffers(fd);
    return;
  }
  if (offset + written > length) {
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(length);
    if (!SetFilePointerEx(fd, end, nullptr, FILE_BEGIN) || !SetEndOfFile(fd)) return;
  }
  const std::string_view changed = saved.substr(0, static_cast<std::size_t>(written));
  std::size_t done = 0;
  while (done < changed.size()) {
    OVERLAPPED where = at(offset + done);
    DWORD n = 0;
    const DWORD wanted = static_cast<DWORD>(std::min(changed.size() - done, kChunk));
    if (!WriteFile(fd, changed.data() + done, wanted, &n, &where) || n == 0) return;
    done += n;
  }
  FlushFileBuffers(fd);
}

}  // namespace morvel
