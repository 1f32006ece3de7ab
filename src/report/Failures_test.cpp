/*
 * Runs the whole program on small setups that must fail, and checks the alert row, its colours,
 * the bells, the log and the files left behind. The bell count tells the paths apart: two for a
 * failure screen that completes, three when its log entry fails and the fatal screen follows, one
 * bell from the alert and two from failFatal.
 */
#include "report/Failures.h"

#include <string>

#include "RunFixture.h"

namespace morvel::testing {
namespace {

class Failures : public RunTest {
 protected:
  // A setup whose netmail folder holds no message of the compiler.
  void noMessageSetup() {
    // The control file is a usable one, so the run gets as far as looking for messages and fails
    // there, not at the control file.
    writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
    write("netmail/1.msg", storedMessage("Someone", "Hello"));
  }
};

// failNoMessage appends without looking at the log path, so an empty one makes the append throw
// after the alert is already on screen. The equal snapshots show that no file was made or changed.
TEST_F(Failures, EmptyPathThroughNoMessageEndsOnTheFatalScreen) {
  noMessageSetup();
  const auto before = snapshot();
  const RunOutcome outcome = run("seg.ctl LOG:");
  EXPECT_EQ(outcome.row(2), " Unable to locate any MNL messages");
  // The alert is 35 characters with its closing blank, which is coloured too although the row text
  // above is compared without it.
  EXPECT_TRUE(outcome.coloured(2, 1, 35, ScreenStyle::Alert));
  EXPECT_TRUE(fatalBlockAt(outcome, 4));
  EXPECT_EQ(outcome.bells, 3);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(Failures, EmptyPathThroughNoControlFileSkipsTheLog) {
  write("SEG.CTL", "x");
  const auto before = snapshot();
  const RunOutcome outcome = run("seg.ctl LOG:");
  EXPECT_EQ(outcome.row(2), " Unable to locate ctl file SEG.CTL");
  // The alert text takes 27 columns and "SEG.CTL" 7, which makes 34.
  EXPECT_TRUE(outcome.coloured(2, 1, 34, ScreenStyle::Alert));
  EXPECT_EQ(outcome.row(4), "");
  EXPECT_EQ(outcome.bells, 2);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(Failures, MissingFolderInAFailureRoutineGivesThreeBells) {
  noMessageSetup();
  const RunOutcome noMessage = run("seg.ctl LOG:nowhere\\seg.log");
  EXPECT_EQ(noMessage.row(2), " Unable to locate any MNL messages");
  EXPECT_TRUE(fatalBlockAt(noMessage, 4));
  EXPECT_EQ(noMessage.bells, 3);

  // SEG.CTL is usable by now, so the second half needs a control file of its own that is not.
  write("ONE.CTL", "x");
  const RunOutcome noControl = run("one.ctl LOG:nowhere\\seg.log");
  EXPECT_EQ(noControl.row(2), " Unable to locate ctl file ONE.CTL");
  EXPECT_TRUE(fatalBlockAt(noControl, 4));
  EXPECT_EQ(noControl.bells, 3);
  // Both spellings are looked for, since the run may put names from the command line in capitals,
  // as the alert's "ONE.CTL" shows.
  EXPECT_FALSE(exists("nowhere"));
  EXPECT_FALSE(exists("NOWHERE"));
}

TEST_F(Failures, EachFailureScreenSoundsTwoBells) {
  noMessageSetup();
  const RunOutcome noMessage = run("seg.ctl LOG:seg.log");
  EXPECT_EQ(noMessage.row(2), " Unable to locate any MNL messages");
  EXPECT_EQ(noMessage.bells, 2);
  EXPECT_EQ(noMessage.console.cursorRow(), 3);
  EXPECT_EQ(read("SEG.LOG"), kNoMessageEntry);

  const RunOutcome noControl = run("missing.ctl LOG:other.log");
  EXPECT_EQ(noControl.row(2), " Unable to locate ctl file MISSING.CTL");
  EXPECT_EQ(noControl.bells, 2);
  EXPECT_EQ(read("OTHER.LOG"), kNoControlFileEntry);
  EXPECT_EQ(read("MISSING.CTL"), "") << "created empty by the existence test";

  // This control file fails while it is being read, which leads to failFatal: its own two bells,
  // and no log although a path was given.
  write("BAD.CTL", "OUTFILE x\r\n");
  const RunOutcome fatal = run("bad.ctl LOG:bad.log");
  EXPECT_TRUE(fatalScreenUnder(fatal, "Reading Config files"));
  EXPECT_EQ(fatal.bells, 2);
  EXPECT_FALSE(exists("BAD.LOG"));
}

// The alert text takes 27 of the 80 columns, so a path of 53 fills row 2 exactly and one of 54
// does not fit. The longer path moves to row 3 whole instead of being split at the edge.
TEST_F(Failures, LongControlPathRunsOntoTheNextRow) {
  const std::string fits(53, 'C');
  const std::string tooLong(54, 'C');
  write(fits, "x");
  write(tooLong, "x");
  const RunOutcome first = run(fits + " LOG:seg.log");
  EXPECT_EQ(first.row(2), " Unable to locate ctl file " + fits);
  EXPECT_TRUE(first.coloured(2, 1, 80, ScreenStyle::Alert));
  const RunOutcome second = run(tooLong + " LOG:seg.log");
  EXPECT_EQ(second.row(2), " Unable to locate ctl file");
  EXPECT_EQ(second.row(3), tooLong);
  EXPECT_TRUE(second.coloured(3, 1, 54, ScreenStyle::Alert));
  EXPECT_EQ(second.bells, 2);
  // A full row is still a one-row alert: the fatal block follows right below it.
  const RunOutcome third = run(fits + " LOG:nowhere\\seg.log");
  EXPECT_EQ(third.row(2), " Unable to locate ctl file " + fits);
  EXPECT_EQ(third.row(3), "");
  EXPECT_TRUE(fatalBlockAt(third, 4));
  EXPECT_EQ(third.bells, 3);
}

}  // namespace
}  // namespace morvel::testing
