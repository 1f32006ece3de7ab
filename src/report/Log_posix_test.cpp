#include <string>

#include "RunFixture.h"

namespace morvel::testing {
namespace {

// A coordinator who keeps no log points it at the null device.
TEST_F(RunTest, NullDeviceTakesTheLogEntry) {
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
  write("netmail/1.msg", fixture("compiler/plain/netmail/1.msg"));
  const RunOutcome outcome = run("seg.ctl LOG:/dev/null");
  EXPECT_EQ(outcome.row(3), " Finished");
  EXPECT_EQ(outcome.bells, 0);
}

}  // namespace
}  // namespace morvel::testing
