#pragma once

#include <memory>
#include <string>

#include "console/Console.h"
#include "platform/Platform.h"
#include "run/RunContext.h"

namespace morvel {

// One run: its record, its screen and the machine it runs on. Every stage
// is an operation on it.
struct Run {
  Run(Platform& runPlatform, Console& runConsole, std::string tail)
      : platform(runPlatform), console(runConsole), commandTail(std::move(tail)) {}

  Platform& platform;
  Console& console;
  std::string commandTail;  // the arguments, joined with single blanks
  RunContext context;
  // Held from the listing of the netmail folder to the rewrite in it.
  Lock netmailLock;
  // The log, open and locked with the folders before the run changes
  // anything, until its entry is written; none where it could not be opened
  // then, or before the folders are locked.
  std::unique_ptr<UpdateFile> log;
  // One for all of the run's waits for other runs.
  WaitDeadline waitDeadline;
  // What the error trap caught, for a reader of the run such as the check;
  // never shown, never logged.
  std::string trapped;
};

// Thrown by endRun to leave the run from wherever it stands; open files close
// as it unwinds. It is no std::exception, so that a catch of those on the way
// (the log's open, say) lets it pass; the error trap rethrows it before its
// catch of everything else.
struct EndRun {};

[[noreturn]] inline void endRun() {
  throw EndRun{};
}

}  // namespace morvel
