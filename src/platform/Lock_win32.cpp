/*
 * Makes one attempt at an exclusive lock without waiting and sorts the system's errors into the
 * answers that waitForLock acts on.
 */
#include "platform/Lock.h"

#include <windows.h>

#include "platform/SystemError.h"

namespace morvel {

LockAttempt tryLock(const FileHandle& handle) {
  // Used for both halves of the length, so the range runs from offset 0 past any real end of file.
  constexpr DWORD kWhole = MAXDWORD;
  OVERLAPPED from{};
  if (LockFileEx(handle.fd(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, kWhole,
                 kWhole, &from)) {
    return LockAttempt::Taken;
  }
  switch (GetLastError()) {
    case ERROR_LOCK_VIOLATION:
      return LockAttempt::HeldElsewhere;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
      return LockAttempt::Unsupported;
    default:
      failWithSystemError("LockFileEx");
  }
}

}  // namespace morvel
