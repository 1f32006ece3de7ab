#pragma once

#include <windows.h>

#include <cwchar>
#include <filesystem>

#include "platform/Files.h"
#include "platform/WidePath_win32.h"

namespace morvel::testing {

// The named pipe that was a folder's lock, by its volume and file number,
// which any program of any user could make first; an empty handle where it
// cannot be made.
inline FileHandle oldFolderLockPipe(const std::filesystem::path& folder) {
  const HANDLE opened = CreateFileW(widePath(folder.string()).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return FileHandle();
  BY_HANDLE_FILE_INFORMATION information{};
  const bool told = GetFileInformationByHandle(opened, &information);
  CloseHandle(opened);
  if (!told) return FileHandle();
  wchar_t name[80];
  swprintf(name, 80, L"\\\\.\\pipe\\morvel-%08lx-%08lx%08lx", information.dwVolumeSerialNumber,
           information.nFileIndexHigh, information.nFileIndexLow);
  const HANDLE pipe =
      CreateNamedPipeW(name, PIPE_ACCESS_INBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE,
                       PIPE_TYPE_BYTE | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 0, 0, nullptr);
  return FileHandle(pipe == INVALID_HANDLE_VALUE ? kNoFile : pipe);
}

}  // namespace morvel::testing
