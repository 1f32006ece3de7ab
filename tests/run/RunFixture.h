#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/Console.h"
#include "platform/Lock.h"
#include "platform/SystemPlatform.h"
#include "run/Run.h"

namespace morvel::testing {

// The log's three entries, byte for byte.
inline const std::string kSuccessEntry = "Morvel created Y2K message without error\r\n\r\n";
inline const std::string kNoMessageEntry =
    " Morvel FATAL ERROR\r\n\r\n"
    " Unable to locate any valid MNL messages in netmail folder\r\n\r\n";
inline const std::string kNoControlFileEntry =
    " Morvel FATAL ERROR\r\n\r\n"
    " Unable to locate CTL file\r\n\r\n";

// A wait's clock on which a wait for a held lock passes at once: the
// lock is tried without waiting, and time jumps to the end of the wait.
// `passing` hears each jump, as another run that lets its lock go then.
class TestWaitClock final : public WaitClock {
 public:
  Clock::time_point now() override { return now_ += perReading; }
  LockAttempt lockBefore(const FileHandle& handle, Clock::time_point until) override {
    const LockAttempt attempt = tryLock(handle);
    if (attempt != LockAttempt::HeldElsewhere) return attempt;
    sleepUntil(until);
    return tryLock(handle);
  }
  void sleepUntil(Clock::time_point until) override {
    now_ = std::max(now_, until);
    if (passing) passing(now_ - start);
  }

  const Clock::time_point start = Clock::time_point() + std::chrono::hours(1);
  std::function<void(Clock::duration sinceStart)> passing;
  // How far each reading moves it on, for what takes its time in work done.
  Clock::duration perReading{};

 private:
  Clock::time_point now_ = start;
};

// The real file system under a fresh temporary folder, with a clock and a
// COMSPEC that the test sets; the waits' clock the system's, or the test's.
class TestPlatform : public SystemPlatform {
 public:
  explicit TestPlatform(const std::string& folder) : SystemPlatform(folder) {}

  ClockReading readClock() override { return clock; }
  WaitClock& waitClock() override {
    return testWaitClock ? static_cast<WaitClock&>(*testWaitClock) : SystemPlatform::waitClock();
  }

  ClockReading clock{2026, 12, 22, 14, 3, 27, 0};
  std::optional<std::string> comspecSetting;
  std::optional<TestWaitClock> testWaitClock;

 protected:
  // The system still decides what COMSPEC means.
  std::optional<std::string> comspec() override { return comspecSetting; }
};

// Every text the status line shows, in turn, and the plain output's lines.
class StatusHistory : public ConsoleObserver {
 public:
  void cleared(ColourPair) override { row_.fill(' '); }
  void painted(int row, int column, const Cell& cell) override {
    if (row == 3) row_[cellIndex(column)] = static_cast<char>(cell.character);
  }
  void scrolled() override {}
  void bell() override {}
  void settled(int, int) override {
    std::string text(row_.data(), row_.size());
    text.erase(text.find_last_not_of(' ') + 1);
    if (shown.empty() || shown.back() != text) shown.push_back(text);
  }
  void announced(std::string_view line) override { announcements.emplace_back(line); }
  void finished(const ScreenCells&, int, int) override {}

  std::vector<std::string> shown;
  std::vector<std::string> announcements;

 private:
  std::array<char, 80> row_{};
};

// What a whole run left: its screen and the files of its folder.
struct RunOutcome {
  Console console;
  std::vector<std::string> rows;  // rows 1 to 25, trailing blanks removed
  int bells = 0;

  // What a console shows, read off as a run's outcome.
  static RunOutcome of(const Console& console);

  const std::string& row(int number) const { return rows.at(cellIndex(number)); }
  // The colours of a row's cells from `first` to `last`, all alike or not.
  bool coloured(int row, int first, int last, ColourPair colours) const;
};

// The fatal block as the fatal screen draws it from row `first`: its texts,
// colours, the empty rows around it and the cursor it leaves below; what
// differs is named.
::testing::AssertionResult fatalBlockAt(const RunOutcome& outcome, int first);
// A run ended on the fatal screen under this status: the status on row 3,
// the block from row 5, two bells.
::testing::AssertionResult fatalScreenUnder(const RunOutcome& outcome, std::string_view status);

// One fixture owns the run: a temporary folder, the platform, and helpers
// to lay out a coordinator's setup and read back what a run did.
class RunTest : public ::testing::Test {
 protected:
  RunTest();
  ~RunTest() override;

  // Runs Morvel in-process on this command tail.
  RunOutcome run(const std::string& commandTail);

  std::filesystem::path path(const std::string& relative) const { return folder_ / relative; }
  void write(const std::string& relative, const std::string& bytes) const;
  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const;
  // Every file under the folder, by relative path, with its bytes.
  std::map<std::string, std::string> snapshot() const;

  // A control file as the compiler's setups have it, CR LF line ends.
  void writeControlFile(const std::string& relative, const std::string& origin,
                        const std::string& submit, const std::string& messages = "netmail");
  // A stored message with this sender, subject and text.
  static std::string storedMessage(const std::string& from, const std::string& subject,
                                   const std::string& text = "Hello\r");

  std::filesystem::path folder_;
  TestPlatform platform_;
};

// The bytes of a file from the repository's fixtures.
std::string fixture(const std::string& relative);

}  // namespace morvel::testing
