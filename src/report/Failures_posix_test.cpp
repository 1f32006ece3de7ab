#include <string>

#include "RunFixture.h"

namespace morvel::testing {
namespace {

// A name of one blank is a name: the failure entry is written under it.
TEST_F(RunTest, BlankLogPathIsNotEmptyForNoControlFile) {
  write("SEG.CTL", "x");
  const RunOutcome outcome = run("seg.ctl LOG: ");
  EXPECT_EQ(read(" "), kNoControlFileEntry);
  EXPECT_EQ(outcome.bells, 2);
}

}  // namespace
}  // namespace morvel::testing
