#include <atomic>
#include <chrono>
#include <string>
#include <thread>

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
    if (row == 3) row_[column - 1] = static_cast<char>(cell.character);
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
  auto [netmail, none] = other.lockFolders("NETMAIL\\", "NOWHERE\\", {});
  const RunOutcome outcome = runWhileHeld([&] { netmail.release(); });
  EXPECT_EQ(outcome.row(3), " Finished");
  EXPECT_EQ(read("netmail/1.msg").substr(0, 7), std::string("Morvel\0", 7));
}

TEST_F(RunsAtOnce, WaitsForTheCurrentFolder) {
  DiskFileSystem other(folder_.string());
  auto [here, none] = other.lockFolders(".", "NOWHERE\\", {});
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
  EXPECT_EQ(read("SEG.LOG"),
            "old\r\nother's entry\r\nMorvel created Y2K message without error\r\n\r\n");
}

}  // namespace
}  // namespace morvel::testing
