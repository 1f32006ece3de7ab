/*
 * Repeats a lock attempt until it succeeds, locking turns out to be unsupported, or the deadline
 * passes. Between attempts it blocks on the open file, or sleeps briefly where there is none,
 * waking at least once for each second of the countdown.
 */
#include "platform/Lock.h"

#include <algorithm>
#include <chrono>

namespace morvel {

void waitForLock(const std::function<LockAttempt()>& attempt, const LockWait& wait,
                 const FileHandle* handle) {
  using Clock = WaitClock::Clock;
  WaitDeadline ownDeadline;
  SystemWaitClock systemClock;
  WaitDeadline& deadline = wait.deadline ? *wait.deadline : ownDeadline;
  WaitClock& clock = wait.clock ? *wait.clock : systemClock;
  // No count is ever -1, so the first wait always gives a notice.
  int shown = -1;
  for (;;) {
    // Tried before the deadline is checked, so a free lock is still taken when earlier waits have
    // used up the time.
    if (attempt() != LockAttempt::HeldElsewhere) return;
    // Only the first call sets the end; later rounds, and later waits sharing this deadline, get
    // the same one back.
    const Clock::time_point end = deadline.from(clock.now());
    const Clock::duration left = end - clock.now();
    if (left <= Clock::duration::zero()) {
      if (wait.notice) wait.notice(0);
      throw LockWaitOver("another run held the lock too long");
    }
    // Rounded up, so 0 is told only at the end. With 59.4 seconds left the count is 60, and the
    // next wake is at end minus 59 seconds, 0.4 seconds from now.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(left);
    if (seconds.count() != shown && wait.notice) wait.notice(static_cast<int>(seconds.count()));
    shown = static_cast<int>(seconds.count());
    // Until the count goes down, unless the lock comes first.
    const Clock::time_point next = end - (seconds - std::chrono::seconds(1));
    if (handle) {
      if (clock.lockBefore(*handle, next) != LockAttempt::HeldElsewhere) return;
    } else {
      // A lock that is not on an open file is tried again now and then.
      clock.sleepUntil(std::min(next, clock.now() + std::chrono::milliseconds(20)));
    }
  }
}

void takeLock(const FileHandle& handle, const LockWait& wait) {
  waitForLock([&] { return tryLock(handle); }, wait, &handle);
}

}  // namespace morvel
