/*
 * Rewrites a message whose mode is 0604 and expects the same mode afterwards; the "Morvel" check
 * shows that the file was really rewritten and not just left alone.
 */
#include <filesystem>
#include <string>

#include "RunFixture.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;

TEST_F(RunTest, RewriteKeepsThePermissionBits) {
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
  write("netmail/1.msg", fixture("compiler/plain/netmail/1.msg"));
  fs::permissions(path("netmail/1.msg"), fs::perms(0604));
  EXPECT_EQ(run("seg.ctl LOG:seg.log").row(3), " Finished");
  EXPECT_EQ(fs::status(path("netmail/1.msg")).permissions() & fs::perms::mask, fs::perms(0604));
  EXPECT_EQ(read("netmail/1.msg").substr(0, 6), "Morvel");
}

}  // namespace
}  // namespace morvel::testing
