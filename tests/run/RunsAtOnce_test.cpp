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

// Watches row 3 of the screen for the waiting text, from the run's thread.
class StatusWatch : public ConsoleObserver {
 public:
  void cleared(ColourPair) override { row_.fill(' '); }
  void painted(int row, int column, const Cell& cell) override {
    if (row == 3) row_[cellIndex(column)] = static_cast<char>(cell.character);
  }
  void scrolled() override {}
  void bell() override {}
  void settled(int, int) override {
    if (std::string_view(row_.data(), row_.size()).substr(1).starts_with(kWaiting)) seen = true;
  }
  void finished(const ScreenCells&, int, int) override {}

  std::atomic<bool> seen = false;

 private:
  std::array<char, 80> row_{};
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
    for (int i = 0; i < 1000 && !watch.seen; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(watch.seen);
    release();
    runner.join();
    return RunOutcome::of(console);
  }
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
  platform_.testWaitClock.emplace();
  DiskFileSystem other(folder_.string());
  const auto held = other.lockFolders("NETMAIL\\", "NOWHERE\\", {});  // to the end
  const std::string message = read("netmail/1.msg");
  StatusHistory history;
  Console console(&history);
  morvel::Run whole(platform_, console, "seg.ctl LOG:seg.log");
  runMorvel(whole);
  TestWaitClock& clock = *platform_.testWaitClock;
  EXPECT_EQ(clock.now() - clock.start, std::chrono::seconds(kLockWaitSeconds));
  EXPECT_EQ(waitsIn(history.shown), countdown(kLockWaitSeconds));
  EXPECT_EQ(history.announcements,
            std::vector<std::string>{" Waiting for another run, at most 60 s"});
  const RunOutcome outcome = RunOutcome::of(console);
  EXPECT_TRUE(fatalScreenUnder(outcome, "Waiting for another run (0 s)"));
  EXPECT_EQ(read("netmail/1.msg"), message);
  EXPECT_FALSE(exists("x.lax"));
  EXPECT_FALSE(exists("SEG.LOG"));
}

// One deadline for the run: the folder let go after 30 s, the log held on,
// the run gives up 60 s after its first wait, counting on from where it was.
TEST_F(RunsAtOnce, WaitsSixtySecondsInAllForTwoLocks) {
  platform_.testWaitClock.emplace();
  write("SEG.LOG", "old\r\n");
  DiskFileSystem other(folder_.string());
  // Not a structured binding, which clang 14 cannot capture in a lambda.
  auto held = other.lockFolders("NETMAIL\\", "NOWHERE\\", {});
  Lock& netmail = held.first;
  const auto log = other.openForUpdate("SEG.LOG", {});
  platform_.testWaitClock->passing = [&](WaitClock::Clock::duration since) {
    if (since >= std::chrono::seconds(30)) netmail.release();
  };
  StatusHistory history;
  Console console(&history);
  morvel::Run whole(platform_, console, "seg.ctl LOG:seg.log");
  runMorvel(whole);
  TestWaitClock& clock = *platform_.testWaitClock;
  EXPECT_EQ(clock.now() - clock.start, std::chrono::seconds(kLockWaitSeconds));
  EXPECT_EQ(waitsIn(history.shown), countdown(kLockWaitSeconds));
  EXPECT_EQ(history.announcements.size(), 1u);
  EXPECT_EQ(read("SEG.LOG"), "old\r\n");
  EXPECT_FALSE(exists("x.lax"));
}

}  // namespace
}  // namespace morvel::testing
