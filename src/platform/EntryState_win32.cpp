#include "platform/EntryState.h"

#include <windows.h>

#include <vector>

#include "platform/SystemError.h"
#include "platform/WidePath_win32.h"

namespace morvel {
namespace {

// From 100-nanosecond steps since 1601 to nanoseconds since 1970.
std::int64_t nanoseconds(const FILETIME& time) {
  const std::int64_t steps = static_cast<std::int64_t>(
      static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime);
  return (steps - 116'444'736'000'000'000) * 100;
}

// Whether this process's user may open the entry with `access`, as the system
// decides it by the entry's security descriptor; `unknown` where the entry
// tells nothing of it (no right to read its security, a file system without).
bool allowed(const std::wstring& path, DWORD access, bool unknown) {
  constexpr SECURITY_INFORMATION kWhat =
      OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  DWORD size = 0;
  GetFileSecurityW(path.c_str(), kWhat, nullptr, 0, &size);
  if (size == 0) return unknown;
  std::vector<unsigned char> descriptor(size);
  if (!GetFileSecurityW(path.c_str(), kWhat, descriptor.data(), size, &size)) return unknown;
  HANDLE process = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &process)) {
    return unknown;
  }
  const FileHandle processToken(process);
  // AccessCheck takes only an impersonation token.
  HANDLE token = nullptr;
  if (!DuplicateToken(process, SecurityImpersonation, &token)) return unknown;
  const FileHandle impersonation(token);
  GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                          FILE_ALL_ACCESS};
  MapGenericMask(&access, &mapping);
  PRIVILEGE_SET privileges{};
  DWORD privilegesSize = sizeof privileges;
  DWORD granted = 0;
  BOOL status = FALSE;
  if (!AccessCheck(descriptor.data(), token, access, &mapping, &privileges, &privilegesSize,
                   &granted, &status)) {
    return unknown;
  }
  return status;
}

}  // namespace

EntryState entryState(const std::string& hostPath) {
  EntryState state;
  // The system's own device names have no attributes; only the null device
  // takes what is written (the log may be it).
  if (const auto device = deviceNamed(hostPath)) {
    state.kind = EntryState::Other;
    state.nullDevice = isNullDevice(*device);
    state.writable = state.readable = state.nullDevice;
    return state;
  }
  const std::wstring path = widePath(hostPath);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return state;
    failWithSystemError("look up " + hostPath);
  }
  const DWORD attributes = data.dwFileAttributes;
  state.link = attributes & FILE_ATTRIBUTE_REPARSE_POINT;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    state.kind = EntryState::Folder;
  } else if (attributes & FILE_ATTRIBUTE_DEVICE) {
    state.kind = EntryState::Other;
  } else {
    state.kind = EntryState::File;
  }
  state.size = static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
  // A folder's read-only attribute keeps nothing out of it; its access lets
  // a file be made in it. A file is written as the log is opened.
  if (state.kind == EntryState::Folder) {
    state.writable = allowed(path, FILE_ADD_FILE, true);
    state.readable = allowed(path, FILE_LIST_DIRECTORY, true);
  } else {
    state.writable = !(attributes & FILE_ATTRIBUTE_READONLY) && allowed(path, GENERIC_WRITE, true);
    state.readable = allowed(path, GENERIC_READ, true);
  }
  // No sticky folders here: whatever the folder's entries, a run may replace them.
  state.removable = state.kind != EntryState::Missing;
  state.modified = nanoseconds(data.ftLastWriteTime);
  state.accessed = nanoseconds(data.ftLastAccessTime);
  state.changed = nanoseconds(data.ftCreationTime);
  return state;
}

std::unique_ptr<InputFile> openUntouched(const std::string& hostPath) {
  // A port or a printer is not opened: it may block.
  if (deviceNamed(hostPath)) throw Failure("not a regular file: " + hostPath);
  const HANDLE file = CreateFileW(widePath(hostPath).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) failWithSystemError("open " + hostPath);
  FileHandle handle(file);
  if (GetFileType(file) != FILE_TYPE_DISK) throw Failure("not a regular file: " + hostPath);
  return std::make_unique<DiskInputFile>(std::move(handle));
}

}  // namespace morvel
