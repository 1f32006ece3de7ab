#include "check/SetupCheck.h"

#include <filesystem>

#include "RunFixture.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;

// The touch creates no file behind a link to nothing: the run ends on the
// fatal screen, and the check says so without making the file either.
TEST_F(RunTest, ControlFileLinkedToNothingCannotBeCreated) {
  fs::create_directory(folder_ / "ctl");
  fs::create_symlink("nowhere.ctl", folder_ / "ctl" / "N442.CTL");
  CheckReport report;
  EXPECT_EQ(checkSetup(platform_, "ctl\\n442.ctl LOG:seg.log", report), 1);
  EXPECT_EQ(report.lines().back(),
            "A run would fail: the control file cannot be created (the fatal screen)");
  EXPECT_FALSE(exists("ctl/nowhere.ctl"));
}

}  // namespace
}  // namespace morvel::testing
