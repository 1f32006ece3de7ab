/*
 * Repeats a lock attempt until it succeeds, proves unsupported or runs out of time, reporting the
 * seconds left as they change. The steady clock keeps the deadline unmoved when the system time is
 * set.
 */
#include "platform/Lock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace morvel {

void waitForLock(const std::function<LockAttempt()>& attempt, const WaitNotice& onWait) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(kLockWaitSeconds);
  int shown = -1;
  for (;;) {
    if (attempt() != LockAttempt::HeldElsewhere) return;
    const Clock::duration left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) {
      if (onWait) onWait(0);
      throw LockWaitOver("another run held the lock too long");
    }
    // Rounded up, so 59.95 seconds left shows as 60, and 0 is told only when the wait is given up.
    const int seconds = static_cast<int>(std::chrono::ceil<std::chrono::seconds>(left).count());
    if (seconds != shown && onWait) onWait(seconds);
    shown = seconds;
    std::this_thread::sleep_for(std::min<Clock::duration>(left, std::chrono::milliseconds(50)));
  }
}

void takeLock(const FileHandle& handle, const WaitNotice& onWait) {
  waitForLock([&] { return tryLock(handle); }, onWait);
}

}  // namespace morvel
