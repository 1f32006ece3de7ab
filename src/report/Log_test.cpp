/*
 * Checks what ends up in the log, both by calling one stage directly through runStage and by
 * running the whole program. The direct calls pin the entry bytes and the place they are written;
 * the whole runs show when the log is written relative to the message. A log that cannot be opened
 * must fail only after the message has been rewritten.
 */
#include "report/Log.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "RunFixture.h"
#include "TestSystem.h"
#include "report/Failures.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;

class Log : public RunTest {
 protected:
  // The stage on its own, on a record that holds only the paths.
  template <typename Stage>
  Console runStage(Stage stage, const std::string& logPath,
                   const std::string& controlPath = "SEG.CTL") {
    // The log is not opened beforehand here, so appendLogLines opens it itself.
    Console console;
    morvel::Run whole(platform_, console, "");
    whole.context.logPath = logPath;
    whole.context.controlPath = controlPath;
    // The failure stages leave by throwing EndRun, while updateLog simply returns. Other
    // exceptions pass through and fail the test.
    try {
      stage(whole);
    } catch (const EndRun&) {
    }
    return console;
  }

  // A successful run rewrites this message so that it no longer counts as the compiler's; a second
  // run on the same setup finds nothing to do.
  void plainSetup() {
    writeControlFile("SEG.CTL", "2:442/0", "2:24/0");
    write("netmail/1.msg", fixture("compiler/plain/netmail/1.msg"));
  }

  // Names without contents, for runs that rewrite the message but must not add or remove a file.
  std::set<std::string> names() const {
    std::set<std::string> result;
    for (const auto& [name, bytes] : snapshot()) result.insert(name);
    return result;
  }
};

TEST_F(Log, EntriesByteForByte) {
  runStage(updateLog, "A.LOG");
  EXPECT_EQ(read("A.LOG"), kSuccessEntry);
  runStage(failNoMessage, "B.LOG");
  EXPECT_EQ(read("B.LOG"), kNoMessageEntry);
  runStage(failNoControlFile, "C.LOG");
  EXPECT_EQ(read("C.LOG"), kNoControlFileEntry);
}

TEST_F(Log, CreatedWhenMissingWithExactlyTheSuccessEntry) {
  plainSetup();
  const RunOutcome outcome = run("seg.ctl LOG:seg.log");
  EXPECT_EQ(outcome.row(3), " Finished");
  EXPECT_EQ(read("SEG.LOG"), kSuccessEntry);
}

// A coordinator who keeps no log points it at the null device.
TEST_F(Log, NullDeviceTakesTheEntry) {
  plainSetup();
  const RunOutcome outcome = run(std::string("seg.ctl LOG:") + nullDevicePath());
  EXPECT_EQ(outcome.row(3), " Finished");
  EXPECT_EQ(outcome.bells, 0);
}

// The success entry is 44 bytes. With 300 bytes of text, a mark and 127 more, the file is 428 long
// and the search starts at 428 - 128 = 300, right on the mark. The entry covers the mark and 43 of
// the bytes behind it, and the other 84 stay, since the file is not cut. With 128 bytes behind the
// mark the search starts at 301, misses it, and the entry goes to the end.
TEST_F(Log, EndOfTextMarkNearTheEnd) {
  const std::string text(300, 'L');
  const struct {
    std::string log;
    std::string expected;
  } cases[] = {
      // No mark: after the last byte.
      {text, text + kSuccessEntry},
      // The last byte: overwritten, the file grows by the entry less one.
      {text + "\x1A", text + kSuccessEntry},
      // 128 bytes from the end is still among the last 128.
      {text + "\x1A" + std::string(127, 'z'), text + kSuccessEntry + std::string(127 - 43, 'z')},
      // One further back is not.
      {text + "\x1A" + std::string(128, 'z'),
       text + "\x1A" + std::string(128, 'z') + kSuccessEntry},
      {text + "\x1A" + std::string(199, 'z'),
       text + "\x1A" + std::string(199, 'z') + kSuccessEntry},
      // The first mark among the last 128 counts.
      {text + "\x1A\x1A", text + kSuccessEntry},
      {text + "ab\x1A" + "cd\x1A", text + "ab" + kSuccessEntry},
      // A short file is looked at whole.
      {"\x1A", kSuccessEntry},
      {"x\x1Ay", "x" + kSuccessEntry},
  };
  // Each case writes the log afresh, so no entry carries over from the case before.
  for (const auto& c : cases) {
    write("SEG.LOG", c.log);
    runStage(updateLog, "SEG.LOG");
    EXPECT_EQ(read("SEG.LOG"), c.expected) << "log of " << c.log.size() << " bytes";
  }
}

TEST_F(Log, ExistingLogInLowerCaseIsAppendedTo) {
  plainSetup();
  write("seg.log", "earlier entries\r\n");
  run("seg.ctl LOG:seg.log");
  EXPECT_EQ(read("seg.log"), "earlier entries\r\n" + kSuccessEntry);
  // The folder is listed to see the name as it is stored: on a file system that ignores case,
  // asking for either spelling would find the same file.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(std::count(names.begin(), names.end(), "seg.log"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "SEG.LOG"), 0);
}

// The old log is 44 + 1 = 45 bytes and the new one 88, because the entry's first byte replaces the
// mark.
TEST_F(Log, GrowsByTheEntryLessOneOverAFinalMark) {
  plainSetup();
  const std::string old = kSuccessEntry + "\x1A";
  write("SEG.LOG", old);
  run("seg.ctl LOG:seg.log");
  EXPECT_EQ(read("SEG.LOG").size(), old.size() + kSuccessEntry.size() - 1);
  EXPECT_EQ(read("SEG.LOG"), kSuccessEntry + kSuccessEntry);
}

// Two runs on one setup share a log, and the failure entry must follow the success entry without
// disturbing it or the older text.
TEST_F(Log, SuccessThenNoMessage) {
  plainSetup();
  write("SEG.LOG", "old\r\n");
  EXPECT_EQ(run("seg.ctl LOG:seg.log").row(3), " Finished");
  // The rewritten message is no longer the compiler's.
  const RunOutcome second = run("seg.ctl LOG:seg.log");
  EXPECT_EQ(second.row(2), " Unable to locate any MNL messages");
  EXPECT_EQ(read("SEG.LOG"), "old\r\n" + kSuccessEntry + kNoMessageEntry);
}

// An empty path stops the run only at the log entry, so the message is already rewritten; hence
// names are compared here and not whole snapshots.
TEST_F(Log, EmptyPathThroughUpdateLogEndsOnTheFatalScreen) {
  plainSetup();
  const auto before = names();
  const RunOutcome outcome = run("seg.ctl LOG:");
  EXPECT_TRUE(fatalScreenUnder(outcome, "Updating LOG file: umber 1"));
  EXPECT_EQ(names(), before);
  EXPECT_EQ(read("netmail/1.msg").substr(0, 6), "Morvel") << "written before the log";
}

// lockLog swallows a failed open, so the missing folder comes to light only when appendLogLines
// opens the log again, after the rewrite. The folder must not be created on the way.
TEST_F(Log, MissingFolderThroughUpdateLogAfterTheMessageWasWritten) {
  plainSetup();
  const RunOutcome outcome = run("seg.ctl LOG:nowhere\\seg.log");
  EXPECT_TRUE(fatalScreenUnder(outcome, "Updating LOG file: umber 1"));
  EXPECT_FALSE(exists("nowhere"));
  EXPECT_FALSE(exists("NOWHERE"));
  EXPECT_EQ(read("netmail/1.msg").substr(0, 6), "Morvel");
}

// A folder cannot be opened as a log, so this fails at the same late point, and the folder must
// still be one afterwards.
TEST_F(Log, PathNamingAFolderEndsOnTheFatalScreen) {
  plainSetup();
  const RunOutcome outcome = run("seg.ctl LOG:netmail");
  EXPECT_TRUE(fatalScreenUnder(outcome, "Updating LOG file: umber 1"));
  EXPECT_TRUE(fs::is_directory(path("netmail")));
}

}  // namespace
}  // namespace morvel::testing
