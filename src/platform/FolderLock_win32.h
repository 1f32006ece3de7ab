#pragma once

#include <windows.h>

#include <tuple>

#include "platform/Files.h"
#include "platform/Lock.h"

namespace morvel {

// A folder as the system tells it from every other: volume and file number.
using FolderIdentity = std::tuple<DWORD, DWORD, DWORD>;

// Takes the lock of a folder, waiting for another run to let it go as
// takeLock does (kLockWaitSeconds, the seconds left told to `wait`, then
// LockWaitOver). The lock is a named kernel object, not a file: every
// user's runs see it, nothing is left on disk, and it goes with its handle
// (closed, or its owner gone).
FileHandle takeFolderLock(const FolderIdentity& folder, const LockWait& wait);

}  // namespace morvel
