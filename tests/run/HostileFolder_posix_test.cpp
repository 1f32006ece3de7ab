// Cases that only Linux has: FIFOs, devices reached through links, and a
// file-size limit that strikes in the middle of a write.
#include "HostileFolder.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/Process.h"
#include "report/Log.h"
#include "run/Run.h"
#include "text/Failure.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;

void fifo(const fs::path& path) {
  ASSERT_EQ(mkfifo(path.c_str(), 0666), 0) << path;
}

// Only the rewrite's own names go: not one that differs in case alone (which
// a Windows folder could not hold beside it), nor a link of that name.
TEST_F(HostileFolder, LeftoverTemporariesAreTheRewritesOwnOnly) {
  setup();
  write("netmail/.morvel-abcdefghij.tmp", "");
  write("netmail/.morvel-ABCDEFGHIJ.tmp", "not ours");
  write("elsewhere.txt", "kept");
  fs::create_symlink(path("elsewhere.txt"), path("netmail/.morvel-link000000.tmp"));
  EXPECT_EQ(run("seg.ctl LOG:seg.log").row(3), " Finished");
  EXPECT_FALSE(exists("netmail/.morvel-abcdefghij.tmp"));
  EXPECT_TRUE(exists("netmail/.morvel-ABCDEFGHIJ.tmp"));
  EXPECT_TRUE(fs::is_symlink(path("netmail/.morvel-link000000.tmp")));
  EXPECT_EQ(read("elsewhere.txt"), "kept");
}

// Opening any of these for reading or writing would block the run for ever.
TEST_F(HostileFolder, FifoAnywhereEndsTheRunOnTheFatalScreen) {
  const struct {
    const char* fifo;
    const char* link;  // a link to the FIFO in the file's place, when set
    const char* status;
  } cases[] = {
      {"SEG.CTL", nullptr, "Reading Config files"},
      {"fifo", "SEG.CTL", "Reading Config files"},
      {"x.lax", nullptr, "Reading Config files"},
      {"fifo", "x.lax", "Reading Config files"},
      {"netmail/19.msg", nullptr, "Reading Config files"},
      {"netmail/fifo", "netmail/19.msg", "Reading Config files"},
      {"SEG.LOG", nullptr, "Updating LOG file: umber 18"},
      {"fifo", "SEG.LOG", "Updating LOG file: umber 18"},
  };
  for (const auto& c : cases) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    setup();
    if (std::string(c.fifo) == "SEG.CTL") fs::remove(path("SEG.CTL"));
    fifo(path(c.fifo));
    if (c.link) {
      fs::remove(path(c.link));
      fs::create_symlink(path(c.fifo), path(c.link));
    }
    const RunOutcome outcome = run("seg.ctl LOG:seg.log");
    EXPECT_TRUE(fatalScreenUnder(outcome, c.status)) << c.fifo;
    EXPECT_TRUE(fs::is_fifo(path(c.fifo))) << c.fifo;
    if (std::string(c.status).starts_with("Reading")) expectMessageUntouched();
    EXPECT_FALSE(exists("SEG.LOG") && fs::is_regular_file(path("SEG.LOG"))) << c.fifo;
  }
}

// A device is never opened for writing, not even through a link; the log
// alone may be the null device.
TEST_F(HostileFolder, DeviceAtAWalkedNumberIsRefused) {
  for (const char* device : {"/dev/null", "/dev/zero", "/dev/tty"}) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    setup();
    fs::create_symlink(device, path("netmail/19.msg"));
    EXPECT_TRUE(fatalScreenUnder(run("seg.ctl LOG:seg.log"), "Reading Config files")) << device;
    expectMessageUntouched();
    EXPECT_FALSE(exists("SEG.LOG")) << device;
  }
}

TEST_F(HostileFolder, LogMayBeTheNullDeviceThroughALink) {
  setup();
  fs::create_symlink("/dev/null", path("SEG.LOG"));
  EXPECT_EQ(run("seg.ctl LOG:seg.log").row(3), " Finished");
  EXPECT_TRUE(fs::is_symlink(path("SEG.LOG")));
}

// The file-size limit strikes at every byte of the entry in turn: the log
// is each time what it was, byte for byte, the mark it had included.
TEST_F(HostileFolder, LogEntryIsAllOrNothing) {
  keepRunningOnFailedWrites();
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const std::string old = std::string(200, 'o') + "\x1A" + std::string(20, 't');
  const std::uint64_t mark = 200;
  for (std::uint64_t limit = mark; limit < mark + kSuccessEntry.size(); ++limit) {
    write("A.LOG", old);
    Console console;
    morvel::Run whole(platform_, console, "");
    whole.context.logPath = "A.LOG";
    rlimit low = before;
    low.rlim_cur = limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
    EXPECT_THROW(updateLog(whole), Failure) << limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
    EXPECT_EQ(read("A.LOG"), old) << limit;
  }
  // A log that the run created is removed again.
  rlimit none = before;
  none.rlim_cur = 0;
  Console console;
  morvel::Run whole(platform_, console, "");
  whole.context.logPath = "NEW.LOG";
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
  EXPECT_THROW(updateLog(whole), Failure);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
  EXPECT_FALSE(exists("NEW.LOG"));
}

}  // namespace
}  // namespace morvel::testing
