#include "RunFixture.h"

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

}  // namespace
}  // namespace morvel::testing
