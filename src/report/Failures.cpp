#include "report/Failures.h"

#include "report/Log.h"

namespace morvel {

void failNoMessage(Run& run) {
  Console& console = run.console;
  console.clearScreen();
  console.writeLine("");
  console.setColours(ScreenStyle::Alert);
  console.writeLine(" Unable to locate any MNL messages ");
  console.beep();
  console.setColours(ScreenStyle::Normal);
  appendLogLines(run, {" Morvel FATAL ERROR", "",
                       " Unable to locate any valid MNL messages in netmail folder", ""});
  console.beep();
  endRun();
}

void failNoControlFile(Run& run) {
  Console& console = run.console;
  console.clearScreen();
  console.writeLine("");
  console.setColours(ScreenStyle::Alert);
  console.writeText(" Unable to locate ctl file ");
  console.writeLine(run.context.controlPath);
  console.beep();
  console.setColours(ScreenStyle::Normal);
  if (!run.context.logPath.empty()) {
    appendLogLines(run, {" Morvel FATAL ERROR", "", " Unable to locate CTL file", ""});
  }
  console.beep();
  endRun();
}

}  // namespace morvel
