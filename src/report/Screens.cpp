#include "report/Screens.h"

#include <string>

#include "console/ScreenStyle.h"
#include "dos/MessageName.h"
#include "run/Run.h"

namespace morvel {
namespace {

constexpr int kBoxMargin = 20;
constexpr std::string_view kWaiting = "Waiting for another run";
// The text with its longest countdown, " (60 s)".
constexpr std::size_t kWaitingWidth = kWaiting.size() + 7;

// Exactly 42 characters each, so that they form one solid block.
constexpr std::string_view kBoxLines[] = {
    " Rewrites MAKENL's newest netmail message ",
    " with its own header, date and kludges.   ",
    " Call: MORVEL <file>.CTL LOG:<file>.LOG   ",
    " Each run adds an entry to that log file. ",
};
static_assert([] {
  for (std::string_view line : kBoxLines) {
    if (line.size() != 42) return false;
  }
  return true;
}());

// A line of the screen to a line here.
// clang-format off
constexpr std::string_view kUsage[] = {
    "",
    "Command line syntax:-",
    "",
    " MORVEL ~path and name of MNL .CTL file~ LOG:~path and name of log file~",
    "",
    " Example:-",
    "",
    " MORVEL C:\\MNL\\SEGMENT\\N442LIST.CTL LOG:C:\\MNL\\LOGS\\NET442.LOG",
    "",
    "",
    "",
};
// clang-format on

constexpr std::string_view kInformation[] = {
    " The compiler's message now carries Morvel's header, ready to be sent.",
    " Its subject is kept; it goes from Morvel to Coordinator, dated now.",
    " The addresses are NETADDRESS and SUBMIT of the compiler's .CTL file,",
    " and a CRASH or HOLD after the SUBMIT address marks the message so.",
    " This run is recorded in the log file named after LOG: on the command line.",
};

}  // namespace

std::string rewritingStatus(float messageNumber) {
  return std::string(kRewritingStatus) + messageDigits(messageNumber) + " ";
}

void showStatus(Run& run, std::string_view text) {
  Console& console = run.console;
  console.moveCursor(3, 2);
  console.setColours(ScreenStyle::Notice);
  console.writeLine(text);
  console.setColours(ScreenStyle::Normal);
}

LockWait WaitOnStatusLine::lockWait() {
  const WaitNotice notice = [this](int secondsLeft) {
    std::string text = std::string(kWaiting) + " (" + std::to_string(secondsLeft) + " s)";
    text.resize(kWaitingWidth, ' ');
    showStatus(run_, text);
    if (!waited_) {
      run_.console.announce(" " + std::string(kWaiting) + ", at most " +
                            std::to_string(secondsLeft) + " s");
    }
    waited_ = true;
  };
  return {notice, &run_.waitDeadline, &run_.platform.waitClock()};
}

void WaitOnStatusLine::over() {
  if (!waited_) return;
  std::string text = status_;
  if (text.size() < kWaitingWidth) text.resize(kWaitingWidth, ' ');
  showStatus(run_, text);
  waited_ = false;
}

void showBanner(Run& run) {
  Console& console = run.console;
  console.clearScreen();
  const std::string title = " Morvel Ver " + run.context.versionText + " ";
  const int margin = (Console::kColumns - static_cast<int>(title.size())) / 2;
  auto boxed = [&](int blanks, std::string_view text) {
    console.writeBlanks(blanks);
    console.setColours(ScreenStyle::Title);
    console.writeLine(text);
    console.setColours(ScreenStyle::Normal);
  };
  boxed(margin, title);
  boxed(margin, std::string(title.size(), '-'));
  for (std::string_view line : kBoxLines) boxed(kBoxMargin, line);
}

void showUsage(Run& run) {
  Console& console = run.console;
  console.setColours(ScreenStyle::Notice);
  for (std::string_view line : kUsage) console.writeLine(line);
  console.setColours(ScreenStyle::Normal);
}

void showCommandLineError(Run& run) {
  Console& console = run.console;
  console.clearScreen();
  console.setColours(ScreenStyle::Alert);
  console.writeLine("");
  console.writeLine(" Command line error ");
  console.setColours(ScreenStyle::Normal);
  showUsage(run);
}

void showVersion(Run& run) {
  showBanner(run);
  run.console.writeLine("");
  run.console.writeLine("");
}

void showFinalScreen(Run& run) {
  Console& console = run.console;
  console.writeLine("");
  console.writeLine(" Morvel Version " + run.context.versionText);
  console.writeLine("");
  console.writeLine(kInformation[0]);
  console.writeLine("");
  for (int i = 1; i < 5; ++i) console.writeLine(kInformation[i]);
  console.writeLine("");
}

}  // namespace morvel
