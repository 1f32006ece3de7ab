#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "RunFixture.h"
#include "app/Driver.h"
#include "run/Run.h"

namespace morvel::testing {
namespace {

constexpr std::string_view kWaiting = "Waiting for another run";

// Watches the status line for the waiting text, from the run's thread.
class StatusWatch : public StatusHistory {
 public:
  void settled(int row, int column) override {
    StatusHistory::settled(row, column);
    if (shown.back().starts_with(" " + std::string(kWaiting))) seen = true;
  }

  // Atomic because the run's thread sets it while the test's thread polls it.
  std::atomic<bool> seen = false;
};

// A run while another holds a lock that it needs: it waits, says so on the
// status line, and ends as it would after the other.
class RunsAtOnce : public RunTest {
 protected:
  void SetUp() override {
    writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
    write("netmail/1.msg", fixture("compiler/plain/netmail/1.msg"));
  }

  template <typename Release>
  RunOutcome runWhileHeld(Release release) {
    StatusWatch watch;
    Console console(&watch);
    std::thread runner([&] {
      morvel::Run whole(platform_, console, "seg.ctl LOG:seg.log");
      runMorvel(whole);
    });
    // Polls up to 1000 times, 2 ms apart, so a run that never waits fails the test after some two
    // seconds instead of hanging it.
    for (int i = 0; i < 1000 && !watch.seen; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(watch.seen);
    // Release comes before join, or both threads would wait for each other. The console is read
    // only after join, when the run no longer paints it.
    release();
    runner.join();
    return RunOutcome::of(console);
  }

  // The whole run on the test's clock, which the test has set up.
  void runOnTestClock() {
    morvel::Run whole(platform_, console_, "seg.ctl LOG:seg.log");
    runMorvel(whole);
  }

  StatusHistory history_;
  Console console_{&history_};
};

TEST_F(RunsAtOnce, WaitsForTheNetmailFolder) {
  DiskFileSystem other(folder_.string());
  // Not a structured binding, which clang 14 cannot capture in a lambda.
  auto held = other.lockFolders("NETMAIL\\", "NOWHERE\\", {});
  Lock& netmail = held.first;
  const RunOutcome outcome = runWhileHeld([&] { netmail.release(); });
  EXPECT_EQ(outcome.row(3), " Finished");
  EXPECT_EQ(read("netmail/1.msg").substr(0, 7), std::string("Morvel\0", 7));
}

TEST_F(RunsAtOnce, WaitsForTheCurrentFolder) {
  DiskFileSystem other(folder_.string());
  // Not a structured binding, which clang 14 cannot capture in a lambda.
  auto held = other.lockFolders(".", "NOWHERE\\", {});
  Lock& here = held.first;
  const RunOutcome outcome = runWhileHeld([&] { here.release(); });
  EXPECT_EQ(outcome.row(3), " Finished");
  EXPECT_FALSE(exists("x.lax"));
}

TEST_F(RunsAtOnce, WaitsForTheLogAndWritesAfterTheOthersEntry) {
  write("SEG.LOG", "old\r\n\x1A");
  DiskFileSystem other(folder_.string());
  const auto log = other.openForUpdate("SEG.LOG", {});
  const std::string message = read("netmail/1.msg");
  const RunOutcome outcome = runWhileHeld([&] {
    // The log's lock is taken with the folders', before the run changes anything.
    EXPECT_EQ(read("netmail/1.msg"), message);
    EXPECT_FALSE(exists("x.lax"));
    log->writeAndClose(log->length() - 1, "other's entry\r\n");
  });
  EXPECT_EQ(outcome.row(3), " Finished");
  EXPECT_EQ(read("SEG.LOG"), "old\r\nother's entry\r\n" + kSuccessEntry);
}

// The countdown from `from` s down to 0, one text a second.
std::vector<std::string> countdown(int from) {
  std::vector<std::string> texts;
  for (int s = from; s >= 0; --s)
    texts.push_back(" Waiting for another run (" + std::to_string(s) + " s)");
  return texts;
}

std::vector<std::string> waitsIn(const std::vector<std::string>& shown) {
  std::vector<std::string> waits;
  for (const std::string& text : shown) {
    if (text.starts_with(" Waiting")) waits.push_back(text);
  }
  return waits;
}

// On the test's clock a minute passes at once: the run counts each second
// down, then ends on the fatal screen with nothing changed.
TEST_F(RunsAtOnce, GivesUpAfterSixtySecondsWithNothingChanged) {
  TestWaitClock& clock = platform_.testWaitClock.emplace();
  DiskFileSystem other(folder_.string());
  const auto held = other.lockFolders("NETMAIL\\", "NOWHERE\\", {});  // to the end
  const std::string message = read("netmail/1.msg");
  runOnTestClock();
  EXPECT_EQ(clock.now() - clock.start, std::chrono::seconds(kLockWaitSeconds));
  EXPECT_EQ(waitsIn(history_.shown), countdown(kLockWaitSeconds));
  EXPECT_EQ(history_.announcements,
            std::vector<std::string>{" Waiting for another run, at most 60 s"});
  const RunOutcome outcome = RunOutcome::of(console_);
  EXPECT_TRUE(fatalScreenUnder(outcome, "Waiting for another run (0 s)"));
  EXPECT_EQ(read("netmail/1.msg"), message);
  EXPECT_FALSE(exists("x.lax"));
  EXPECT_FALSE(exists("SEG.LOG"));
}

// One deadline for the run: the folder let go after 30 s, the log held on,
// the run gives up 60 s after its first wait, counting on from where it was.
TEST_F(RunsAtOnce, WaitsSixtySecondsInAllForTwoLocks) {
  TestWaitClock& clock = platform_.testWaitClock.emplace();
  write("SEG.LOG", "old\r\n");
  DiskFileSystem other(folder_.string());
  // Not a structured binding, which clang 14 cannot capture in a lambda.
  auto held = other.lockFolders("NETMAIL\\", "NOWHERE\\", {});
  Lock& netmail = held.first;
  const auto log = other.openForUpdate("SEG.LOG", {});
  clock.passing = [&](WaitClock::Clock::duration since) {
    if (since >= std::chrono::seconds(30)) netmail.release();
  };
  runOnTestClock();
  EXPECT_EQ(clock.now() - clock.start, std::chrono::seconds(kLockWaitSeconds));
  EXPECT_EQ(waitsIn(history_.shown), countdown(kLockWaitSeconds));
  EXPECT_EQ(history_.announcements.size(), 1u);
  EXPECT_EQ(read("SEG.LOG"), "old\r\n");
  EXPECT_FALSE(exists("x.lax"));
}

}  // namespace
}  // namespace morvel::testing
