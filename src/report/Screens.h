#pragma once

#include <string>
#include <string_view>

#include "platform/Lock.h"

namespace morvel {

struct Run;

inline constexpr std::string_view kVersionText = "0.1\xE1";
// Status texts that a wait for another run puts back.
inline constexpr std::string_view kReadingStatus = "Reading Config files";
inline constexpr std::string_view kUpdatingLogStatus = "Updating LOG file: ";
// "nessage" is the program's own text, as coordinators have always seen it.
inline constexpr std::string_view kRewritingStatus = "Rewriting nessage number ";
// kRewritingStatus, the message number and a blank.
std::string rewritingStatus(float messageNumber);
// Its blanks clear what the statuses before it left on the line.
inline constexpr std::string_view kFinishedStatus = "Finished                               ";
static_assert(kFinishedStatus.size() == 8 + 31);

// The progress line at row 3, column 2, in Notice colours.
void showStatus(Run& run, std::string_view text);
void showBanner(Run& run);

// Says on the status line that the run waits for another run's lock, if it
// has to, and shows `status` there again once the wait is over.
class WaitOnStatusLine {
 public:
  WaitOnStatusLine(Run& run, std::string_view status) : run_(run), status_(status) {}

  // For the locks, against the run's one deadline: shows the wait when it
  // begins and counts it down.
  LockWait lockWait();
  // Shows `status` again after a wait; nothing when there was none.
  void over();

 private:
  Run& run_;
  std::string status_;
  bool waited_ = false;
};

// Shows how far a walk down the netmail folder has come, once it has taken
// a second, a few times a second, and says in the plain output once that a
// long walk began; then shows `status` there again, whichever way the walk
// ends, so that every screen after it stands as it would without it.
class WalkOnStatusLine {
 public:
  WalkOnStatusLine(Run& run, std::string_view status);
  ~WalkOnStatusLine();
  WalkOnStatusLine(const WalkOnStatusLine&) = delete;
  WalkOnStatusLine& operator=(const WalkOnStatusLine&) = delete;

  // The number the walk is at now; cheap, as it is told every number.
  void at(float messageNumber) {
    if (told_++ == 0) from_ = messageNumber;
    if (told_ % kToldBetweenReadings == 0) read(messageNumber);
  }

 private:
  static constexpr unsigned kToldBetweenReadings = 64;
  void read(float messageNumber);

  Run& run_;
  std::string status_;
  WaitClock::Clock::time_point start_;
  WaitClock::Clock::time_point next_;
  float from_ = 0;
  unsigned told_ = 0;
  std::size_t widest_ = 0;
};

void showUsage(Run& run);
// A cleared screen with the error line in Alert colours, then the usage.
void showCommandLineError(Run& run);
// The banner alone, as `ver` asks.
void showVersion(Run& run);
void showFinalScreen(Run& run);

}  // namespace morvel
