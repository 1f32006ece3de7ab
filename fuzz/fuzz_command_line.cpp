// A fuzzed command tail: either the run ends on one of the screens of the
// command line, or the two paths are cut as the rules say.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "config/CommandLine.h"
#include "console/Console.h"
#include "platform/SystemPlatform.h"
#include "run/Run.h"
#include "text/Text.h"

// Turns the tail into the command text, checks that text, then runs the parser on the same tail
// and works out separately from the text how it should have ended. `EndRun` marks a run that
// stopped on a screen; otherwise the two paths are left in the run's context.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string tail(reinterpret_cast<const char*>(data), size);
  const std::string text = morvel::commandTextOf(tail);
  check(text == morvel::upperCased(text), "a lower-case letter kept");
  check(text.find_first_of(std::string_view("\r\0", 2)) == std::string::npos, "a CR or NUL kept");
  check(text.empty() || text.front() != ' ', "a blank kept in front");
  check(tail.find(morvel::upperCased(text)) != std::string::npos ||
            morvel::upperCased(tail).find(text) != std::string::npos,
        "a text that is not in the tail");

  morvel::SystemPlatform platform("/nonexistent");
  morvel::Console console;
  morvel::Run run(platform, console, tail);
  bool ended = false;
  try {
    morvel::parseCommandLine(run);
  } catch (const morvel::EndRun&) {
    ended = true;
  }
  const auto marker = text.find(" LOG:");
  // VER and the question mark count anywhere in the text, even inside a path: "SERVER.CTL LOG:X"
  // must end the run, since SERVER holds VER.
  const bool paths = !text.empty() && !morvel::contains(text, "?") &&
                     !morvel::contains(text, "VER") && marker != std::string::npos;
  // Exactly one of the two may be true, so this catches both a wrong stop and a missed one.
  check(ended != paths, "ended with paths, or went on without them");
  check(console.bells() == 0, "a bell on the command line's screens");
  if (ended) {
    bool shown = false;
    // One row with text is enough, whichever it is; rows count from 1.
    for (int row = 1; row <= morvel::Console::kRows; ++row) shown |= !console.rowText(row).empty();
    check(shown, "ended on a blank screen");
    check(run.context.controlPath.empty() && run.context.logPath.empty(),
          "paths from an ended run");
    return 0;
  }
  const std::string& control = run.context.controlPath;
  check(control == morvel::trimBlanks(text.substr(0, marker)), "the control path cut wrongly");
  // The marker is 5 characters long. In "A.CTL LOG:B.LOG" it stands at 5, so the control path is
  // the 5 characters before it and the log path starts at 10. The log path is compared untrimmed.
  check(run.context.logPath == text.substr(marker + 5), "the log path cut wrongly");
  check(control.empty() || (control.front() != ' ' && control.back() != ' '),
        "blanks around the control path");
  return 0;
}
