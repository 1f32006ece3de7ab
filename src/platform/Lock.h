#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "platform/Files.h"
#include "platform/WaitClock.h"
#include "text/Failure.h"

namespace morvel {

// How long a run waits for other runs' locks, in all: a run stopped while it
// holds one (Ctrl-Z, SIGSTOP) must not stop every later run for ever.
inline constexpr int kLockWaitSeconds = 60;

// Told the whole seconds left, when a run starts to wait for a lock that
// another run holds and each time that count goes down, 0 when the wait ends
// without the lock.
using WaitNotice = std::function<void(int secondsLeft)>;

// The end of a run's waiting, set by its first wait whatever it waits for:
// a chain of runs behind a stopped one holds up none of them for longer.
class WaitDeadline {
 public:
  using Clock = WaitClock::Clock;
  Clock::time_point from(Clock::time_point now) {
    if (!at_) at_ = now + std::chrono::seconds(kLockWaitSeconds);
    return *at_;
  }

 private:
  std::optional<Clock::time_point> at_;
};

// How a lock is waited for: against the run's deadline (one of its own when
// none is given), on the run's clock (the system's when none is given),
// telling `notice` while it waits.
struct LockWait {
  WaitNotice notice;
  WaitDeadline* deadline = nullptr;
  WaitClock* clock = nullptr;
};

// The other run held the lock until the deadline.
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

// Takes the exclusive lock on an open file or folder, waiting for another
// run to let it go until the deadline; LockWaitOver when that run does not.
// Where the file system refuses locks as unsupported, the run goes on
// without one, as runs did before there were locks.
void takeLock(const FileHandle& handle, const LockWait& wait);

// One try without waiting; any other error is a Failure. Each system's own.
LockAttempt tryLock(const FileHandle& handle);

// The wait of takeLock around any one try: again while another run holds
// the lock, until the deadline; between tries blocked on `handle` where the
// lock is one on an open file.
void waitForLock(const std::function<LockAttempt()>& attempt, const LockWait& wait,
                 const FileHandle* handle = nullptr);

}  // namespace morvel
