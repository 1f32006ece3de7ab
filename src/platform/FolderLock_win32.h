#pragma once

#include <windows.h>

#include <string>

#include "platform/Files.h"
#include "platform/Lock.h"

namespace morvel {

// A folder's lock is a hidden file in it, named as no message (N.MSG) and no
// rewrite's temporary (.morvel-XXXXXXXXXX.tmp) can be.
inline constexpr char kFolderLockName[] = ".morvel.lock";
std::string folderLockPath(const std::string& hostFolder);

// The open of the lock file that every run makes and a check asks again: a
// program that keeps it open without sharing keeps runs out as the run would
// be kept out. A link there is opened as itself, so that only the link goes
// with the last handle, never what it names.
inline constexpr DWORD kFolderLockAccess = GENERIC_READ | GENERIC_WRITE | DELETE;
inline constexpr DWORD kFolderLockSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
inline constexpr DWORD kFolderLockFlags = FILE_FLAG_OPEN_REPARSE_POINT;

// What an open of the lock file at `path` that failed with `error` meets:
// HeldElsewhere where a file stands there that this user may not open
// (another user's, or one on its way out) or that a program keeps unshared;
// Unsupported where nothing stands there, as the open was refused to make
// it (the folder takes no change of this user's), or the medium is
// read-only. Any other error, or a folder at `path`, is a Failure.
LockAttempt refusedFolderLock(const std::string& path, DWORD error);

// Takes the lock of a folder, waiting for another run to let it go as
// takeLock does (kLockWaitSeconds in all, the seconds left told to `wait`,
// then LockWaitOver). The file is made with access for its maker alone, so
// that nobody who cannot change the folder can hold it, and goes with the
// last handle on it (closed, or its owner gone). An empty handle where the
// folder takes no file from this user: the run goes on as where the file
// system refuses locks, and can change nothing there either.
FileHandle takeFolderLock(const std::string& hostFolder, const LockWait& wait);

}  // namespace morvel
