/*
 * Puts shell scripts and unusable paths in the place of COMSPEC and runs the whole program against
 * them. The scripts leave traces in the run's folder, such as args.txt or a file named started,
 * which show whether the interpreter ran and what it was given.
 */
#include <string>

#include "netmail/FolderScan_test.h"

namespace morvel::testing {
namespace {

TEST_F(FolderScan, InterpreterThatCannotStartIsFatal) {
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
  write("not-executable.sh", "#!/bin/sh\n");
  // Three ways not to start: no such file, a file without execute permission, and a folder.
  for (const std::string& comspec :
       {path("no-such-program").string(), path("not-executable.sh").string(), folder_.string()}) {
    writeCompilerMessage("netmail/1.msg");
    platform_.comspecSetting = comspec;
    const RunOutcome outcome = run("seg.ctl LOG:seg.log");
    EXPECT_TRUE(fatalScreenUnder(outcome, "Reading Config files")) << comspec;
    // A failure this early must leave neither a log entry nor a listing behind.
    EXPECT_FALSE(exists("SEG.LOG")) << comspec;
    EXPECT_FALSE(exists("x.lax")) << comspec;
  }
}

TEST_F(FolderScan, InterpreterThatLeavesNoListingIsFatal) {
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
  writeCompilerMessage("netmail/1.msg");
  // A listing from an earlier run must not stand in for the missing one.
  write("x.lax", fileLine("1"));
  // The script succeeds but writes nothing, so the exit code alone can't tell that the listing is
  // missing.
  platform_.comspecSetting = writeInterpreter("exit 0\n");
  const RunOutcome outcome = run("seg.ctl LOG:seg.log");
  EXPECT_FALSE(exists("x.lax"));
  EXPECT_TRUE(fatalScreenUnder(outcome, "Reading Config files"));
  EXPECT_FALSE(exists("SEG.LOG"));
  EXPECT_EQ(read("netmail/1.msg"), fixture("compiler/plain/netmail/1.msg"));
}

// The listing names 1 although 5.msg is there too. That 1.msg is rewritten and 5.msg is not shows
// that the number comes from the interpreter's listing and not from the folder itself.
TEST_F(FolderScan, InterpretersListingIsUsed) {
  writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
  writeCompilerMessage("netmail/1.msg");
  writeCompilerMessage("netmail/5.msg");
  // A DOS-style interpreter names its listing in upper case and lists only 1.
  platform_.comspecSetting = writeInterpreter(
      "printf '%s|%s|%s\\n' \"$#\" \"$1\" \"$2\" > args.txt\n"
      "printf ' Directory of NETMAIL\\r\\n\\r\\n1        MSG           217 12-22-26  12:14p\\r\\n' "
      "> X.LAX\n");
  const RunOutcome outcome = run("seg.ctl LOG:seg.log");
  EXPECT_EQ(outcome.row(3), " Finished");
  // Two arguments arrive: /C, and the whole command as one text, redirection included.
  EXPECT_EQ(read("args.txt"), "2|/C|dir netmail\\*.MSG>x.lax\n");
  EXPECT_NE(read("netmail/1.msg"), fixture("compiler/plain/netmail/1.msg"));
  EXPECT_EQ(read("netmail/5.msg"), fixture("compiler/plain/netmail/1.msg"));
  EXPECT_FALSE(exists("X.LAX"));
  EXPECT_FALSE(exists("x.lax"));
}

// A ";" starts the control file's comment, so it never reaches the folder.
TEST_F(FolderScan, FolderThatCouldNameMoreIsRefusedBeforeTheInterpreterStarts) {
  // Each name holds a character that a shell acts on. Had the command reached the script, the file
  // started would exist.
  for (const std::string folder : {"net&mail", "net|mail", "net<mail", "net\"mail", "net`touch x`",
                                   "net$(touch x)", "net$HOME"}) {
    writeControlFile("SEG.CTL", "2:442/0", "2:24/0", folder);
    platform_.comspecSetting = writeInterpreter("touch started\n");
    const RunOutcome outcome = run("seg.ctl LOG:seg.log");
    EXPECT_TRUE(fatalScreenUnder(outcome, "Reading Config files")) << folder;
    EXPECT_FALSE(exists("started")) << folder;
  }
}

}  // namespace
}  // namespace morvel::testing
