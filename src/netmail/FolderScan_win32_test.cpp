#include <string>

#include "netmail/FolderScan_test.h"

namespace morvel::testing {
namespace {

// Windows sets COMSPEC always, to cmd.exe: it is never started, whatever it
// names, and the stand-in lists the folder afresh, both messages included.
class ComspecOnWindows : public FolderScan {
 protected:
  void expectTheStandInLists(const std::string& comspec) {
    writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
    writeCompilerMessage("netmail/1.msg");
    writeCompilerMessage("netmail/5.msg");
    // A listing from an earlier run does not stand in for the stand-in's.
    write("x.lax", fileLine("1"));
    platform_.comspecSetting = comspec;
    const RunOutcome outcome = run("seg.ctl LOG:seg.log");
    EXPECT_EQ(outcome.row(3), " Finished") << comspec;
    EXPECT_EQ(read("netmail/1.msg"), fixture("compiler/plain/netmail/1.msg")) << comspec;
    EXPECT_NE(read("netmail/5.msg"), fixture("compiler/plain/netmail/1.msg")) << comspec;
    EXPECT_FALSE(exists("started")) << comspec;
    EXPECT_FALSE(exists("args.txt")) << comspec;
    EXPECT_FALSE(exists("x.lax")) << comspec;
  }
};

TEST_F(ComspecOnWindows, InterpreterThatCannotStartIsNotAsked) {
  write("not-executable.sh", "#!/bin/sh\n");
  for (const std::string& comspec :
       {path("no-such-program").string(), path("not-executable.sh").string(), folder_.string()}) {
    expectTheStandInLists(comspec);
  }
}

TEST_F(ComspecOnWindows, InterpreterThatWouldLeaveNoListingIsNotAsked) {
  expectTheStandInLists(writeInterpreter("exit 0\n"));
}

TEST_F(ComspecOnWindows, InterpretersListingIsNotUsed) {
  expectTheStandInLists(writeInterpreter(
      "printf '%s|%s|%s\\n' \"$#\" \"$1\" \"$2\" > args.txt\n"
      "printf ' Directory of NETMAIL\\r\\n\\r\\n1        MSG           217 12-22-26  12:14p\\r\\n' "
      "> X.LAX\n"));
}

// Nothing is started, so such a folder can only name a missing one.
TEST_F(ComspecOnWindows, FolderThatCouldNameMoreIsOnlyAMissingOne) {
  for (const std::string folder :
       {"net&mail", "net;touch x", "net`touch x`", "net$(touch x)", "net$HOME"}) {
    writeControlFile("SEG.CTL", "2:442/0", "2:24/0", folder);
    platform_.comspecSetting = writeInterpreter("touch started\n");
    expectNoMessageScreen(run("seg.ctl LOG:seg.log"));
    EXPECT_FALSE(exists("started")) << folder;
  }
}

}  // namespace
}  // namespace morvel::testing
