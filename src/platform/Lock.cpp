#include "platform/Lock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace morvel {

void waitForLock(const std::function<LockAttempt()>& attempt, const LockWait& wait) {
  using Clock = WaitDeadline::Clock;
  WaitDeadline own;
  WaitDeadline& deadline = wait.deadline ? *wait.deadline : own;
  int shown = -1;
  for (;;) {
    if (attempt() != LockAttempt::HeldElsewhere) return;
    const Clock::time_point end = deadline.fromNow();
    const Clock::duration left = end - Clock::now();
    if (left <= Clock::duration::zero()) {
      if (wait.notice) wait.notice(0);
      throw LockWaitOver("another run held the lock too long");
    }
    const int seconds = static_cast<int>(std::chrono::ceil<std::chrono::seconds>(left).count());
    if (seconds != shown && wait.notice) wait.notice(seconds);
    shown = seconds;
    std::this_thread::sleep_for(std::min<Clock::duration>(left, std::chrono::milliseconds(50)));
  }
}

void takeLock(const FileHandle& handle, const LockWait& wait) {
  waitForLock([&] { return tryLock(handle); }, wait);
}

}  // namespace morvel
