#include "platform/EntryState.h"

#include <windows.h>

#include "dos/Cp437.h"
#include "platform/SystemError.h"

namespace morvel {
namespace {

// From 100-nanosecond steps since 1601 to nanoseconds since 1970.
std::int64_t nanoseconds(const FILETIME& time) {
  const std::int64_t steps = static_cast<std::int64_t>(
      static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime);
  return (steps - 116'444'736'000'000'000) * 100;
}

}  // namespace

EntryState entryState(const std::string& hostPath) {
  EntryState state;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(cp437ToWide(hostPath).c_str(), GetFileExInfoStandard, &data)) {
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
  // A folder's read-only attribute keeps nothing out of it.
  state.writable = state.kind == EntryState::Folder || !(attributes & FILE_ATTRIBUTE_READONLY);
  state.readable = true;
  // No sticky folders here: whatever the folder's entries, a run may replace them.
  state.removable = state.kind != EntryState::Missing;
  state.modified = nanoseconds(data.ftLastWriteTime);
  state.accessed = nanoseconds(data.ftLastAccessTime);
  state.changed = nanoseconds(data.ftCreationTime);
  return state;
}

InputFile openUntouched(const std::string& hostPath) {
  const HANDLE file = CreateFileW(cp437ToWide(hostPath).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) failWithSystemError("open " + hostPath);
  FileHandle handle(file);
  if (GetFileType(file) != FILE_TYPE_DISK) throw Failure("not a regular file: " + hostPath);
  return InputFile(std::move(handle));
}

}  // namespace morvel
