/*
 * Ends a run that cannot go on, with a screen, two bells and, except on the fatal screen, a log
 * entry. In the two alert endings the first bell sounds before the log is touched and the second
 * after the entry, so an append that throws leaves just one bell sounded. Each ending leaves
 * through endRun and does not return to its caller.
 */
#include "report/Failures.h"

#include <string_view>

#include "console/ScreenStyle.h"
#include "report/Log.h"
#include "run/Run.h"

namespace morvel {
namespace {

// Row 2 of a cleared screen, yellow on red, and the first bell.
void showAlert(Console& console, std::string_view text, std::string_view rest = {}) {
  console.clearScreen();
  console.writeLine("");
  console.setColours(ScreenStyle::Alert);
  console.writeText(text);
  console.writeLine(rest);
  console.beep();
  console.setColours(ScreenStyle::Normal);
}

}  // namespace

void failNoMessage(Run& run) {
  Console& console = run.console;
  showAlert(console, kNoMessageAlert);
  appendLogLines(run, {" Morvel FATAL ERROR", "",
                       " Unable to locate any valid MNL messages in netmail folder", ""});
  console.beep();
  endRun();
}

void failNoControlFile(Run& run) {
  Console& console = run.console;
  showAlert(console, kNoControlFileAlert, run.context.controlPath);
  // Without a log path the alert and both bells still come; failNoMessage has no such check and
  // hands even an empty path to the append.
  if (!run.context.logPath.empty()) {
    appendLogLines(run, {" Morvel FATAL ERROR", "", " Unable to locate CTL file", ""});
  }
  console.beep();
  endRun();
}

void failFatal(Run& run) {
  Console& console = run.console;
  console.beep();
  console.beep();
  console.setColours(ScreenStyle::Alert);
  // After an alert that left the cursor on row 3, this blank line puts the block on row 4.
  console.writeLine("");
  console.writeLine(kFatalErrorLine);
  console.writeLine(" Program Terminated ");
  console.setColours(ScreenStyle::Normal);
  console.writeLine("");
  console.writeLine("");
  console.writeLine(" Please send a copy of your .CTL file to the author.");
  console.writeLine("");
  console.writeLine("");
  endRun();
}

}  // namespace morvel
