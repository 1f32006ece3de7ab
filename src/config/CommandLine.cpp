/*
 * Turns the raw command tail into either the control and log paths in the run's context or a
 * screen that ends the run. The tail is trimmed, cut and upper-cased first, and that one text is
 * then both classified and split, so the tests and the paths ignore letter case.
 */
#include "config/CommandLine.h"

#include "report/Screens.h"
#include "run/Run.h"
#include "text/Text.h"

namespace morvel {

std::string commandTextOf(std::string_view commandTail) {
  const auto start = commandTail.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  std::string_view text = commandTail.substr(start);
  // The explicit length 2 keeps the NUL in the search set; a plain literal would end before it.
  text = text.substr(0, text.find_first_of(std::string_view("\r\0", 2)));
  return upperCased(text);
}

std::optional<CommandPaths> cutAtLog(std::string_view commandText) {
  const auto marker = commandText.find(" LOG:");
  if (marker == std::string_view::npos) return std::nullopt;
  return CommandPaths{trimBlanks(commandText.substr(0, marker + 1)),
                      std::string(commandText.substr(marker + 5))};
}

CommandForm commandFormOf(std::string_view commandText) {
  if (commandText.empty()) return CommandForm::Empty;
  if (contains(commandText, "?")) return CommandForm::Usage;
  if (contains(commandText, "VER")) return CommandForm::Version;
  if (!cutAtLog(commandText)) return CommandForm::NoLog;
  return CommandForm::Paths;
}

void parseCommandLine(Run& run) {
  const std::string text = commandTextOf(run.commandTail);
  switch (commandFormOf(text)) {
    case CommandForm::Empty:
      showCommandLineError(run);
      // Control must not come back from endRun, as no break stops the fall into the next case.
      endRun();
    case CommandForm::Usage:
    case CommandForm::NoLog:
      showBanner(run);
      showUsage(run);
      endRun();
    case CommandForm::Version:
      showVersion(run);
      endRun();
    case CommandForm::Paths:
      break;
  }
  auto paths = cutAtLog(text);
  run.context.controlPath = std::move(paths->controlPath);
  run.context.logPath = std::move(paths->logPath);
}

}  // namespace morvel
