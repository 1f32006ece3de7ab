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

void FileHandle::close() {
  const NativeFile fd = release();
  if (fd != kNoFile && !CloseHandle(fd)) failWithSystemError("CloseHandle");
}

std::size_t writeSomeAt(NativeFile fd, std::string_view bytes, std::uint64_t offset) {
  OVERLAPPED where = at(offset);
  DWORD n = 0;
  const DWORD wanted = static_cast<DWORD>(std::min(bytes.size(), kChunk));
  if (!WriteFile(fd, bytes.data(), wanted, &n, &where)) failWithSystemError("WriteFile");
  if (n == 0) throw Failure("WriteFile wrote nothing");
  return n;
}

void flushToDisk(NativeFile fd, bool device) {
  // The null device takes the bytes but has nothing to flush.
  if (!device && !FlushFileBuffers(fd)) failWithSystemError("FlushFileBuffers");
}

FileHandle duplicateHandle(const FileHandle& handle) {
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), handle.fd(), GetCurrentProcess(), &copy, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    failWithSystemError("DuplicateHandle");
  }
  return FileHandle(copy);
}

std::uint64_t sizeOf(NativeFile fd) {
  if (!isDisk(fd)) return 0;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(fd, &size)) failWithSystemError("GetFileSizeEx");
  return static_cast<std::uint64_t>(size.QuadPart);
}

bool truncateTo(NativeFile fd, std::uint64_t length) {
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(length);
  return SetFilePointerEx(fd, end, nullptr, FILE_BEGIN) && SetEndOfFile(fd);
}

void removeOrEmpty(const std::string& hostPath, NativeFile fd) {
  if (removeByName(hostPath, fd)) return;
  // Another program holds it open without delete sharing: empty, as it came.
  if (truncateTo(fd, 0)) FlushFileBuffers(fd);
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

}  // namespace morvel
