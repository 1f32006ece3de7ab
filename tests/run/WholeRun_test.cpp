#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "RunFixture.h"
#include "app/Driver.h"
#include "console/ScreenStyle.h"

namespace morvel::testing {
namespace {

class WholeRun : public RunTest {};

TEST_F(WholeRun, RewritesTheCompilersMessage) {
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
  write("netmail/1.msg", fixture("compiler/plain/netmail/1.msg"));
  const RunOutcome outcome = run("seg.ctl LOG:seg.log");
  EXPECT_EQ(outcome.row(3), " Finished");
  const std::string message = read("netmail/1.msg");
  EXPECT_EQ(message.substr(0, 7), std::string("Morvel\0", 7));
  EXPECT_EQ(read("SEG.LOG"), kSuccessEntry);
  EXPECT_FALSE(exists("x.lax"));
}

// A walk that takes more than a second says how far it has come on the
// status line, and once in the plain output; then the screens stand as
// without it. Each clock reading here takes 10 ms.
TEST_F(WholeRun, ALongWalkShowsHowFarItHasCome) {
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
  write("netmail/1.msg", fixture("compiler/plain/netmail/1.msg"));
  write("netmail/20000.msg", fixture("compiler/existing/netmail/3.msg"));
  platform_.testWaitClock.emplace();
  platform_.testWaitClock->perReading = std::chrono::milliseconds(10);
  StatusHistory history;
  Console console(&history);
  morvel::Run whole(platform_, console, "seg.ctl LOG:seg.log");
  runMorvel(whole);
  EXPECT_EQ(
      history.announcements,
      std::vector<std::string>{" Walking down the netmail folder from message 20000, a long walk"});
  std::vector<long> numbers;
  const std::regex progress(R"( Walking down the netmail folder: message (\d+), (\d+) to go)");
  for (const std::string& text : history.shown) {
    std::smatch found;
    if (!std::regex_match(text, found, progress)) continue;
    numbers.push_back(std::stol(found[1]));
    EXPECT_EQ(std::stol(found[2]), numbers.back() - 1) << text;
  }
  ASSERT_GE(numbers.size(), 3u);
  // A second of readings first, every 64 numbers.
  EXPECT_LE(numbers.front(), 20000 - 64 * 99);
  EXPECT_TRUE(std::is_sorted(numbers.rbegin(), numbers.rend()));
  const RunOutcome outcome = RunOutcome::of(console);
  EXPECT_EQ(outcome.row(3), " Finished");
  EXPECT_TRUE(outcome.coloured(3, 41, 80, ScreenStyle::Normal))
      << "nothing of the walk's longer text left";
  EXPECT_EQ(read("SEG.LOG"), kSuccessEntry);
}

}  // namespace
}  // namespace morvel::testing
