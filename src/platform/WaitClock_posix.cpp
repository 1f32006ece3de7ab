#include "platform/WaitClock.h"

#include <pthread.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): POSIX's, for sigevent
#include <sys/file.h>
#include <time.h>  // NOLINT(modernize-deprecated-headers): POSIX's, for timer_create
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/SystemError.h"

#ifndef sigev_notify_thread_id
#define sigev_notify_thread_id _sigev_un._tid
#endif

namespace morvel {
namespace {

// The timer's signal only has to end the blocking flock with EINTR.
constexpr int kTimerSignal = SIGALRM;
void interrupted(int) {}

// Arms a timer that signals this thread alone at `until`, so that other
// threads (a test's) and a signal arriving late do no harm.
class ThreadTimer {
 public:
  explicit ThreadTimer(WaitClock::Clock::time_point until) {
    struct sigaction action {};
    action.sa_handler = interrupted;  // no SA_RESTART: flock must return
    sigemptyset(&action.sa_mask);
    if (sigaction(kTimerSignal, &action, nullptr) != 0) failWithSystemError("sigaction");
    sigset_t signal;
    sigemptyset(&signal);
    sigaddset(&signal, kTimerSignal);
    pthread_sigmask(SIG_UNBLOCK, &signal, &blocked_);
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = kTimerSignal;
    event.sigev_notify_thread_id = gettid();
    if (timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0) failWithSystemError("timer_create");
    const auto left = std::max(until - WaitClock::Clock::now(), WaitClock::Clock::duration(1));
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(seconds.count());
    when.it_value.tv_nsec = static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count());
    if (timer_settime(timer_, 0, &when, nullptr) != 0) {
      timer_delete(timer_);
      failWithSystemError("timer_settime");
    }
  }
  ~ThreadTimer() {
    timer_delete(timer_);
    pthread_sigmask(SIG_SETMASK, &blocked_, nullptr);
  }
  ThreadTimer(const ThreadTimer&) = delete;
  ThreadTimer& operator=(const ThreadTimer&) = delete;

 private:
  timer_t timer_{};
  sigset_t blocked_{};
};

}  // namespace

LockAttempt SystemWaitClock::lockBefore(const FileHandle& handle, Clock::time_point until) {
  const ThreadTimer timer(until);
  // Blocked in the kernel, which hands the lock on the moment it is let go.
  while (flock(handle.fd(), LOCK_EX) != 0) {
    if (errno != EINTR) failWithSystemError("lock");
    if (Clock::now() >= until) return LockAttempt::HeldElsewhere;
  }
  return LockAttempt::Taken;
}

void SystemWaitClock::sleepUntil(Clock::time_point until) {
  std::this_thread::sleep_until(until);
}

}  // namespace morvel
