#pragma once

#include <functional>

#include "dos/Failure.h"
#include "platform/Files.h"

namespace morvel {

// How long a run waits for another run's lock: a run stopped while it holds
// one (Ctrl-Z, SIGSTOP) must not stop every later run for ever.
inline constexpr int kLockWaitSeconds = 60;

// Told the whole seconds left, when a run starts to wait for a lock that
// another run holds and each time that count goes down, 0 when the wait ends
// without the lock.
using WaitNotice = std::function<void(int secondsLeft)>;

// The other run held the lock for all of kLockWaitSeconds.
class LockWaitOver : public Failure {
 public:
  using Failure::Failure;
};

// An exclusive lock on a file or folder. Only other Morvel runs honour it;
// it is let go when released, or when its owner goes away.
class Lock {
 public:
  Lock() = default;
  explicit Lock(FileHandle handle) : handle_(std::move(handle)) {}

  bool held() const { return handle_.fd() != kNoFile; }
  void release() { handle_ = FileHandle(); }

 private:
  FileHandle handle_;
};

// Takes the exclusive lock on an open file or folder, waiting up to
// kLockWaitSeconds for another run to let it go, and telling `onWait` while
// it waits; LockWaitOver when that run does not. Where the file system
// refuses locks as unsupported, the run goes on without one, as runs did
// before there were locks.
void takeLock(const FileHandle& handle, const WaitNotice& onWait);

enum class LockAttempt { Taken, HeldElsewhere, Unsupported };
// One try without waiting; any other error is a Failure. Each system's own.
LockAttempt tryLock(const FileHandle& handle);

// The wait of takeLock around any one try: again while another run holds
// the lock, for kLockWaitSeconds at most.
void waitForLock(const std::function<LockAttempt()>& attempt, const WaitNotice& onWait);

}  // namespace morvel
