/*
 * Runs whole command lines, or single screen functions on a console of their own, and checks the
 * screen they leave: texts by row, colours by column range, then the cursor and the bells. Rows
 * and columns count from 1. row() gives a row without its trailing blanks, so painted blanks show
 * up only in the colour checks. The expected texts are spelled out here, so changing a screen's
 * wording means changing it in both places.
 */
#include "report/Screens.h"

#include <string>

#include "RunFixture.h"
#include "console/Terminal.h"
#include "report/Failures.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;

constexpr ColourPair kNormal = ScreenStyle::Normal;
constexpr ColourPair kNotice = ScreenStyle::Notice;
constexpr ColourPair kAlert = ScreenStyle::Alert;
constexpr ColourPair kTitle = ScreenStyle::Title;

// 17 characters with the blanks at both ends, which are painted as part of the title.
const std::string kTitleText = " Morvel Ver 0.1\xE1 ";

// The usage text's rows, counted from its first (empty) line.
void expectUsageFrom(const RunOutcome& outcome, int first) {
  const std::string lines[] = {
      "", "Command line syntax:-",
      "", " MORVEL ~path and name of MNL .CTL file~ LOG:~path and name of log file~",
      "", " Example:-",
      "", " MORVEL C:\\MNL\\SEGMENT\\N442LIST.CTL LOG:C:\\MNL\\LOGS\\NET442.LOG",
      "", "",
      "",
  };
  for (int i = 0; i < 11; ++i) {
    const int row = first + i;
    EXPECT_EQ(outcome.row(row), lines[i]) << "row " << row;
    // An empty line has no columns of its own to check; the range would run from 1 to 0.
    if (!lines[i].empty()) {
      EXPECT_TRUE(outcome.coloured(row, 1, static_cast<int>(lines[i].size()), kNotice)) << row;
    }
    // Empty lines are written in Notice colours too, but must paint nothing.
    EXPECT_TRUE(outcome.coloured(row, static_cast<int>(lines[i].size()) + 1, 80, kNormal)) << row;
  }
}

void expectBanner(const RunOutcome& outcome) {
  // (80 - 17) / 2 gives 31 blanks, so the title stands on columns 32 to 48. substr leaves out its
  // last blank, which row() does not report.
  EXPECT_EQ(outcome.row(1), std::string(31, ' ') + kTitleText.substr(0, 16));
  EXPECT_TRUE(outcome.coloured(1, 32, 48, kTitle));
  EXPECT_TRUE(outcome.coloured(1, 1, 31, kNormal));
  EXPECT_TRUE(outcome.coloured(1, 49, 80, kNormal));
  EXPECT_EQ(outcome.row(2), std::string(31, ' ') + std::string(17, '-'));
  EXPECT_TRUE(outcome.coloured(2, 32, 48, kTitle));
  EXPECT_TRUE(outcome.coloured(2, 1, 31, kNormal));
  EXPECT_TRUE(outcome.coloured(2, 49, 80, kNormal));
  for (int row = 3; row <= 6; ++row) {
    const std::string& text = outcome.row(row);
    // At least 22 because text[21] is read below; at most 62 because 20 blanks and 42 characters
    // end there.
    ASSERT_GE(text.size(), 22u) << row;
    ASSERT_LE(text.size(), 62u) << row;
    EXPECT_EQ(text.substr(0, 21), std::string(21, ' ')) << "20 blanks, then the line's own blank";
    EXPECT_NE(text[21], ' ') << row;
    EXPECT_TRUE(outcome.coloured(row, 21, 62, kTitle)) << row;
    EXPECT_TRUE(outcome.coloured(row, 1, 20, kNormal)) << row;
    EXPECT_TRUE(outcome.coloured(row, 63, 80, kNormal)) << row;
  }
}

class Screens : public RunTest {
 protected:
  // The message is number 1, and the status texts expected below count on that number.
  void plainSetup(const std::string& origin = "2:442/0", const std::string& submit = "2:24/0") {
    writeControlFile("SEG.CTL", origin, submit);
    write("netmail/1.msg", fixture("compiler/plain/netmail/1.msg"));
  }

  // The fatal screen on its own, over what `before` left on a cleared screen.
  template <typename Before>
  RunOutcome fatalScreenAfter(Before before) {
    Console console;
    morvel::Run whole(platform_, console, "");
    console.clearScreen();
    before(console);
    // failFatal leaves by throwing EndRun; it is caught here, so the screen can still be read
    // afterwards.
    EXPECT_THROW(failFatal(whole), EndRun);
    return RunOutcome::of(console);
  }
};

// Row 1 is empty, row 2 holds the error, and the usage's 11 lines fill rows 3 to 13, which leaves
// the cursor on row 14.
TEST_F(Screens, CommandLineErrorShowsItsLineAndTheUsage) {
  const RunOutcome outcome = run("");
  EXPECT_EQ(outcome.row(1), "");
  EXPECT_TRUE(outcome.coloured(1, 1, 80, kNormal));
  EXPECT_EQ(outcome.row(2), " Command line error");
  // Column 20 is the text's own trailing blank, painted in Alert colours though row() leaves it
  // out.
  EXPECT_TRUE(outcome.coloured(2, 1, 20, kAlert));
  EXPECT_TRUE(outcome.coloured(2, 21, 80, kNormal));
  expectUsageFrom(outcome, 3);
  EXPECT_EQ(outcome.row(14), "");
  EXPECT_EQ(outcome.console.cursorRow(), 14);
  EXPECT_EQ(outcome.console.cursorColumn(), 1);
  EXPECT_EQ(outcome.bells, 0);
}

// The banner takes six rows, so the usage's 11 lines stand on rows 7 to 17.
TEST_F(Screens, BannerWithUsage) {
  const RunOutcome outcome = run("/?");
  expectBanner(outcome);
  expectUsageFrom(outcome, 7);
  EXPECT_EQ(outcome.console.cursorRow(), 18);
  EXPECT_EQ(outcome.console.cursorColumn(), 1);
  EXPECT_EQ(outcome.console.colours(), kNormal);
  for (int row = 18; row <= 25; ++row) EXPECT_EQ(outcome.row(row), "") << row;
}

TEST_F(Screens, BannerWithTwoBlankLinesForTheVersion) {
  const RunOutcome outcome = run("VER");
  expectBanner(outcome);
  for (int row = 7; row <= 25; ++row) {
    EXPECT_EQ(outcome.row(row), "") << row;
    EXPECT_TRUE(outcome.coloured(row, 1, 80, kNormal)) << row;
  }
  // The banner ends on row 6, and two empty lines move the cursor from row 7 to row 9.
  EXPECT_EQ(outcome.console.cursorRow(), 9);
  EXPECT_EQ(outcome.console.cursorColumn(), 1);
}

// "Finished" and its 31 blanks make 39 characters, columns 2 to 40, more than the 27 that
// "Rewriting nessage number 1 " takes.
TEST_F(Screens, StatusTextsOverwriteOneAnotherOnRowThree) {
  plainSetup();
  const RunOutcome outcome = run("seg.ctl LOG:seg.log");
  EXPECT_EQ(outcome.row(3), " Finished");
  // The 31 blanks are painted too, so nothing of the longer texts shows.
  EXPECT_TRUE(outcome.coloured(3, 2, 40, kNotice));
  EXPECT_TRUE(outcome.coloured(3, 1, 1, kNormal));
  EXPECT_TRUE(outcome.coloured(3, 41, 80, kNormal));
}

// A wait counts down over the status, leaves nothing of its longer text
// behind when the status comes back, and tells a batch log once.
TEST_F(Screens, WaitCountsDownOnTheStatusLineAndTellsThePlainOutputOnce) {
  struct Collected : ByteSink {
    void write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
  } plain;
  const auto observer = makePlainOutput(plain);
  // The console gets a bare pointer, so the observer must live as long: declared first, it is
  // destroyed last.
  Console console(observer.get());
  morvel::Run whole(platform_, console, "");
  console.clearScreen();
  showStatus(whole, kReadingStatus);
  WaitOnStatusLine wait(whole, kReadingStatus);
  // The notice is called by hand below, so the test needs neither a lock nor a clock.
  const WaitNotice notice = wait.lockWait().notice;
  const struct {
    int seconds;
    const char* row;
  } steps[] = {{60, " Waiting for another run (60 s)"},
               {9, " Waiting for another run (9 s)"},
               {0, " Waiting for another run (0 s)"}};
  // From 60 to 9 the text gets one character shorter, which shows whether the old closing bracket
  // is covered.
  for (const auto& step : steps) {
    notice(step.seconds);
    EXPECT_EQ(RunOutcome::of(console).row(3), step.row) << step.seconds;
  }
  // Three notices give one line, with the seconds of the first.
  EXPECT_EQ(plain.text, " Waiting for another run, at most 60 s\n");
  wait.over();
  EXPECT_EQ(RunOutcome::of(console).row(3), " Reading Config files");
  // The status has 20 characters and 10 blanks follow, so all 30 columns of the wait's text are
  // painted over.
  EXPECT_TRUE(RunOutcome::of(console).coloured(3, 2, 31, kNotice));
}

TEST_F(Screens, FatalBlockAfterTheLogStatusLeavesTheEarlierStatusVisible) {
  plainSetup();
  const RunOutcome outcome = run("seg.ctl LOG:nowhere\\seg.log");
  EXPECT_TRUE(outcome.coloured(3, 2, 28, kNotice));
  // The 19 characters of "Updating LOG file: " cover "Rewriting nessage n" and leave "umber 1"
  // standing behind them.
  EXPECT_TRUE(fatalScreenUnder(outcome, "Updating LOG file: umber 1"));
}

TEST_F(Screens, FatalBlockAfterTheFirstStatus) {
  // Only four of the five values: the control file reader calls the fatal screen itself.
  write("SEG.CTL", "OUTFILE NET442\r\nNETADDRESS 2:442/0\r\nMASTER m\r\nMESSAGES netmail\r\n");
  const RunOutcome outcome = run("seg.ctl LOG:seg.log");
  EXPECT_TRUE(fatalScreenUnder(outcome, "Reading Config files"));
  // SUBMIT is the value left out, and the run ends before it has made a log file.
  EXPECT_FALSE(exists("SEG.LOG"));
}

TEST_F(Screens, FatalScreenEndsAPartlyWrittenRowFirst) {
  const RunOutcome outcome = fatalScreenAfter([](Console& console) {
    console.moveCursor(7, 1);
    console.writeText("half a line");
  });
  EXPECT_EQ(outcome.row(7), "half a line");
  // Row 7 is already begun, so the block starts on the row below it, not behind the half line.
  EXPECT_TRUE(fatalBlockAt(outcome, 8));
  EXPECT_EQ(outcome.bells, 2);
}

TEST_F(Screens, FatalScreenScrollsNearTheBottom) {
  const RunOutcome outcome = fatalScreenAfter([](Console& console) {
    console.moveCursor(25, 1);
    console.writeText("bottom");
    console.moveCursor(1, 1);
    console.writeText("top");
    console.moveCursor(20, 1);
  });
  // Rows 21 to 28 would be needed: four rows scroll out at the top.
  EXPECT_EQ(outcome.row(1), "");
  // The block would have started on row 21; four rows of scrolling bring it to 17.
  EXPECT_TRUE(fatalBlockAt(outcome, 17));
  // Row 25 takes no part in the scrolling: its text stays, while "top" has gone from row 1.
  EXPECT_EQ(outcome.row(25), "bottom");
}

// The last status leaves the cursor on row 4. From there the empty lines fall on rows 4, 6, 8 and
// 13, and the five information lines on row 7 and rows 9 to 12.
TEST_F(Screens, FinalScreenAfterASuccessfulRun) {
  plainSetup();
  const RunOutcome outcome = run("seg.ctl LOG:seg.log");
  EXPECT_EQ(outcome.row(4), "");
  EXPECT_EQ(outcome.row(5), " Morvel Version 0.1\xE1");
  EXPECT_EQ(outcome.row(6), "");
  EXPECT_EQ(outcome.row(8), "");
  EXPECT_EQ(outcome.row(13), "");
  for (int row : {7, 9, 10, 11, 12}) {
    const std::string& text = outcome.row(row);
    // Asserted first, since text[1] is read below.
    ASSERT_GE(text.size(), 2u) << row;
    EXPECT_EQ(text[0], ' ') << row;
    EXPECT_NE(text[1], ' ') << row;
  }
  for (int row = 1; row <= 25; ++row) {
    // Row 3 still holds the finished status in Notice colours.
    if (row == 3) continue;
    EXPECT_TRUE(outcome.coloured(row, 1, 80, kNormal)) << row;
  }
  for (int row = 14; row <= 25; ++row) EXPECT_EQ(outcome.row(row), "") << row;
  EXPECT_EQ(outcome.console.cursorRow(), 14);
  EXPECT_EQ(outcome.console.cursorColumn(), 1);
  EXPECT_EQ(outcome.bells, 0);
}

// Node 70000 does not fit a 16-bit header word, which ends at 65535, so this run cannot finish its
// header.
TEST_F(Screens, StatusShowsTheMessageNumberBetweenBlanks) {
  // A run that fails right after the number was shown keeps it on row 3.
  plainSetup("2:442/70000");
  fs::rename(path("netmail/1.msg"), path("netmail/1234.msg"));
  const RunOutcome outcome = run("seg.ctl LOG:seg.log");
  EXPECT_EQ(outcome.row(3), " Rewriting nessage number 1234");
  // 25 characters of text, 4 digits and the blank make 30, columns 2 to 31.
  EXPECT_TRUE(outcome.coloured(3, 2, 31, kNotice)) << "the blank after the number is written";
  EXPECT_TRUE(outcome.coloured(3, 32, 80, kNormal));
  EXPECT_TRUE(fatalScreenUnder(outcome, "Rewriting nessage number 1234"));
}

}  // namespace
}  // namespace morvel::testing
