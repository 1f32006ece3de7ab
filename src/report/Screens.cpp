/*
 * Draws the run's screens by writing rows in order to the run's console. The status texts share
 * one place, row 3 from column 2, and a new text covers only as many columns as it is long. The
 * two status-line classes borrow that row for a lock wait or a folder walk, note that they wrote
 * on it, and put the given status back with blanks over the rest. Whatever changes the colours
 * sets them back to Normal afterwards.
 */
#include "report/Screens.h"

#include <algorithm>
#include <chrono>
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
constexpr std::string_view kWalking = "Walking down the netmail folder";
// A walk that takes less shows nothing of itself.
constexpr auto kWalkQuiet = std::chrono::seconds(1);
constexpr auto kWalkShownEvery = std::chrono::milliseconds(250);

// Exactly 42 characters each, so that they form one solid block.
constexpr std::string_view kBoxLines[] = {
    " Rewrites MAKENL's newest netmail message ",
    " with its own header, date and kludges.   ",
    " Call: MORVEL <file>.CTL LOG:<file>.LOG   ",
    " Each run adds an entry to that log file. ",
};
static_assert(std::ranges::all_of(kBoxLines,
                                  [](std::string_view line) { return line.size() == 42; }));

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

// Leaves the cursor at the start of row 4. The end of a longer text before it stays on the row, so
// a caller that wants it gone pads with blanks.
void showStatus(Run& run, std::string_view text) {
  Console& console = run.console;
  console.moveCursor(3, 2);
  console.setColours(ScreenStyle::Notice);
  console.writeLine(text);
  console.setColours(ScreenStyle::Normal);
}

// The notice holds `this`, so the object must outlive the waits made with it. The deadline is the
// run's own, so several waits share one limit.
LockWait WaitOnStatusLine::lockWait() {
  const WaitNotice notice = [this](int secondsLeft) {
    std::string text = std::string(kWaiting) + " (" + std::to_string(secondsLeft) + " s)";
    // Keeps each countdown 30 characters wide: "(9 s)" written over "(60 s)" would otherwise leave
    // a second bracket standing.
    text.resize(kWaitingWidth, ' ');
    showStatus(run_, text);
    // Only the first notice of a wait is announced, or the plain output would get a line for each
    // count.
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
  // Only lengthens: the 20 characters of kReadingStatus get 10 blanks to cover the wait's 30, and
  // a longer status is not cut.
  if (text.size() < kWaitingWidth) text.resize(kWaitingWidth, ' ');
  showStatus(run_, text);
  waited_ = false;
}

WalkOnStatusLine::WalkOnStatusLine(Run& run, std::string_view status) : run_(run), status_(status) {
  start_ = run_.platform.waitClock().now();
  next_ = start_ + kWalkQuiet;
}

void WalkOnStatusLine::read(float messageNumber) {
  const auto now = run_.platform.waitClock().now();
  if (now < next_) return;
  // widest_ is 0 until the walk first shows itself, so it also tells whether the announcement is
  // due and whether the destructor has a row to restore.
  if (widest_ == 0) {
    run_.console.announce(" " + std::string(kWalking) + " from message " + messageDigits(from_) +
                          ", a long walk");
  }
  next_ = now + kWalkShownEvery;
  // The numbers run down to 1, so at message 1234 there are 1233 to go.
  const std::string text = std::string(kWalking) + ": message " + messageDigits(messageNumber) +
                           ", " + messageDigits(messageNumber - 1) + " to go";
  widest_ = std::max(widest_, text.size());
  showStatus(run_, text);
}

WalkOnStatusLine::~WalkOnStatusLine() {
  if (widest_ == 0) return;
  // An exception leaving a destructor would end the program, and this one also runs while an
  // EndRun unwinds the stack.
  try {
    // The blanks over the walk's longer text as the row stood before it.
    Console& console = run_.console;
    console.moveCursor(3, 2);
    console.setColours(ScreenStyle::Notice);
    console.writeText(status_);
    console.setColours(ScreenStyle::Normal);
    // Blanks in Normal colours, unlike those of over(), unpaint the rest of the row. The check
    // keeps the unsigned subtraction from wrapping.
    if (widest_ > status_.size()) console.writeBlanks(static_cast<int>(widest_ - status_.size()));
    console.writeLine("");
  } catch (...) {
    // Only a screen that cannot be drawn: the run's own ending goes on.
  }
}

void showBanner(Run& run) {
  Console& console = run.console;
  console.clearScreen();
  const std::string title = " Morvel Ver " + run.context.versionText + " ";
  // A title of 17 characters on 80 columns gets (80 - 17) / 2 = 31 blanks, rounded down.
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

// Starts wherever the cursor stands: after a status that is row 4, and the text then fills rows 4
// to 13.
void showFinalScreen(Run& run) {
  Console& console = run.console;
  console.writeLine("");
  console.writeLine(" Morvel Version " + run.context.versionText);
  console.writeLine("");
  console.writeLine(kInformation[0]);
  console.writeLine("");
  // The bound is the number of lines in kInformation and has to change with it.
  for (int i = 1; i < 5; ++i) console.writeLine(kInformation[i]);
  console.writeLine("");
}

}  // namespace morvel
