#include <string>

#include "RunFixture.h"

namespace morvel::testing {
namespace {

// Windows drops a name's trailing blanks: a log path of one blank names the
// current folder, which takes no entry, as a missing folder would not.
TEST_F(RunTest, BlankLogPathNamesTheFolderForNoControlFile) {
  write("SEG.CTL", "x");
  const RunOutcome outcome = run("seg.ctl LOG: ");
  EXPECT_EQ(outcome.bells, 3);
  EXPECT_EQ(snapshot().size(), 1u);
}

}  // namespace
}  // namespace morvel::testing
