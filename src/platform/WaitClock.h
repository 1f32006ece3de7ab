#pragma once

#include <chrono>

#include "platform/Files.h"

namespace morvel {

enum class LockAttempt { Taken, HeldElsewhere, Unsupported };

// How a run's waits for other runs pass: on the system's steady clock, the
// lock handed on by the kernel the moment it is let go; or on a test's clock,
// where a minute passes at once.
class WaitClock {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~WaitClock() = default;
  virtual Clock::time_point now() = 0;
  // Waits for the exclusive lock on `handle` until `until`: Taken once it is
  // this run's, HeldElsewhere when `until` has come first.
  virtual LockAttempt lockBefore(const FileHandle& handle, Clock::time_point until) = 0;
  // For a lock that is no lock on an open file: nothing to block on.
  virtual void sleepUntil(Clock::time_point until) = 0;
};

// The system's, which keeps nothing of its own.
class SystemWaitClock final : public WaitClock {
 public:
  Clock::time_point now() override { return Clock::now(); }
  LockAttempt lockBefore(const FileHandle& handle, Clock::time_point until) override;
  void sleepUntil(Clock::time_point until) override;
};

}  // namespace morvel
