#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/Console.h"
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

// The real file system under a fresh temporary folder, with a clock and a
// COMSPEC that the test sets.
class TestPlatform : public SystemPlatform {
 public:
  explicit TestPlatform(const std::string& folder) : SystemPlatform(folder) {}

  ClockReading readClock() override { return clock; }

  ClockReading clock{2026, 12, 22, 14, 3, 27, 0};
  std::optional<std::string> comspecSetting;

 protected:
  // The system still decides what COMSPEC means.
  std::optional<std::string> comspec() override { return comspecSetting; }
};

// What a whole run left: its screen and the files of its folder.
struct RunOutcome {
  Console console;
  std::vector<std::string> rows;  // rows 1 to 25, trailing blanks removed
  int bells = 0;

  // What a console shows, read off as a run's outcome.
  static RunOutcome of(const Console& console);

  const std::string& row(int number) const { return rows.at(number - 1); }
  // The colours of a row's cells from `first` to `last`, all alike or not.
  bool coloured(int row, int first, int last, ColourPair colours) const;
};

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
