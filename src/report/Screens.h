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

void showUsage(Run& run);
// A cleared screen with the error line in Alert colours, then the usage.
void showCommandLineError(Run& run);
// The banner alone, as `ver` asks.
void showVersion(Run& run);
void showFinalScreen(Run& run);

}  // namespace morvel
