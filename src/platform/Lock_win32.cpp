#include "platform/Lock.h"

#include <windows.h>

#include "platform/SystemError.h"

namespace morvel {

void takeLock(const FileHandle& handle, const WaitNotice& onWait) {
  constexpr DWORD kWhole = MAXDWORD;
  OVERLAPPED from{};
  if (LockFileEx(handle.fd(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, kWhole,
                 kWhole, &from)) {
    return;
  }
  if (GetLastError() != ERROR_LOCK_VIOLATION) failWithSystemError("LockFileEx");
  if (onWait) onWait();
  from = OVERLAPPED{};
  if (!LockFileEx(handle.fd(), LOCKFILE_EXCLUSIVE_LOCK, 0, kWhole, kWhole, &from)) {
    failWithSystemError("LockFileEx");
  }
}

}  // namespace morvel
