#include "platform/FolderLock_win32.h"

#include <cwchar>

#include "platform/SystemError.h"

namespace morvel {

// A pipe in the one namespace that all sessions share, made only if no
// instance of it exists: a mutex would have to be released by the thread
// that took it, and a standard user cannot make one in "Global\".
FileHandle takeFolderLock(const FolderIdentity& folder, const LockWait& wait) {
  wchar_t name[80];
  swprintf(name, 80, L"\\\\.\\pipe\\morvel-%08lx-%08lx%08lx", std::get<0>(folder),
           std::get<1>(folder), std::get<2>(folder));
  FileHandle lock;
  waitForLock(
      [&] {
        const HANDLE pipe =
            CreateNamedPipeW(name, PIPE_ACCESS_INBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE,
                             PIPE_TYPE_BYTE | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 0, 0, nullptr);
        if (pipe != INVALID_HANDLE_VALUE) {
          lock = FileHandle(pipe);
          return LockAttempt::Taken;
        }
        // Windows says access denied where the pipe is there, wine that it is busy.
        const DWORD error = GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_PIPE_BUSY) {
          failWithSystemError("CreateNamedPipeW");
        }
        return LockAttempt::HeldElsewhere;
      },
      wait);
  return lock;
}

}  // namespace morvel
