#include "platform/WaitClock.h"

#include <algorithm>
#include <thread>

#include "platform/Lock.h"

namespace morvel {

LockAttempt SystemWaitClock::lockBefore(const FileHandle& handle, Clock::time_point until) {
  // LockFileEx on a handle opened without overlapped I/O cannot be bounded:
  // tried again every few milliseconds instead.
  for (;;) {
    const LockAttempt attempt = tryLock(handle);
    if (attempt != LockAttempt::HeldElsewhere || Clock::now() >= until) return attempt;
    sleepUntil(std::min(until, Clock::now() + std::chrono::milliseconds(10)));
  }
}

void SystemWaitClock::sleepUntil(Clock::time_point until) {
  std::this_thread::sleep_until(until);
}

}  // namespace morvel
