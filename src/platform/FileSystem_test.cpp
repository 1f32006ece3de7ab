/*
 * Checks path lookup, touch, remove, replace, create and folder locks by setting up files directly
 * on disk, reaching them through DOS paths and then looking at the disk again. Names on disk are
 * mostly in lower case and the paths in upper case, so nearly every test depends on the lookup
 * that ignores case.
 */
#include "platform/FileSystem_test.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "RunFixture.h"
#include "platform/DiskFileSystem.h"
#include "text/Failure.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;

TEST_F(FileSystemTest, LowerCaseNamesOnDiskThroughUpperCasePaths) {
  write("seg/n442.ctl", "control");
  // Mixed and doubled separators count as one, and a drive letter without a separator after it
  // stays relative to the current folder.
  const std::string ways[] = {
      "SEG\\N442.CTL",
      "seg/n442.ctl",
      "Seg\\N442.Ctl",
      "SEG//\\N442.CTL",
      "C:SEG\\N442.CTL",
      dosFormOf(folder_) + "\\SEG\\N442.CTL",
      folder_.string() + "/seg/N442.CTL",
  };
  for (const std::string& way : ways) EXPECT_EQ(contentsOf(way), "control") << way;
}

TEST_F(FileSystemTest, NewNamesAreKeptAsWritten) {
  write("netmail/1.msg", "one");
  files().touch("NETMAIL\\NEW.MSG");
  files().touch("NEWFILE.Txt");
  EXPECT_EQ(namesIn("netmail"), (std::vector<std::string>{"1.msg", "NEW.MSG"}));
  EXPECT_TRUE(exists("NEWFILE.Txt"));
  EXPECT_EQ(read("netmail/1.msg"), "one");
}

TEST_F(FileSystemTest, FolderStepsIgnoreCaseToo) {
  write("Net/Mail/x.msg", "deep");
  EXPECT_EQ(contentsOf("NET\\MAIL\\X.MSG"), "deep");
  EXPECT_EQ(contentsOf("net\\mail\\x.msg"), "deep");
}

// The program learns of its own changes: a name it deleted is gone, and the
// same name written anew is created as written.
TEST_F(FileSystemTest, DeletedNameIsNotFoundAgain) {
  write("netmail/17.msg", "x");
  // Finds 17.msg and makes nothing new, so the one remove below empties the folder. The lookup
  // must not bring the old spelling back afterwards: the second touch has to make 17.MSG.
  files().touch("NETMAIL\\17.MSG");
  files().remove("NETMAIL\\17.MSG");
  EXPECT_EQ(namesIn("netmail"), std::vector<std::string>{});
  EXPECT_THROW(files().openForReading("NETMAIL\\17.MSG"), Failure);
  files().touch("NETMAIL\\17.MSG");
  EXPECT_EQ(namesIn("netmail"), std::vector<std::string>{"17.MSG"});
  files().remove("NETMAIL\\17.MSG");
  EXPECT_EQ(namesIn("netmail"), std::vector<std::string>{});
}

TEST_F(FileSystemTest, RefusedPathsFailAndTouchNothing) {
  // Besides the empty path: wildcards, a redirection sign, a colon after more than one letter and
  // a control character. The snapshot at the end shows that no touch made a file before failing.
  for (const char* bad : {"", "A*.MSG", "A?.MSG", "X>Y", "NET:X", "A\x01"}) {
    EXPECT_THROW(files().touch(bad), Failure) << bad;
    EXPECT_THROW(files().openForReading(bad), Failure) << bad;
    EXPECT_THROW(files().remove(bad), Failure) << bad;
  }
  EXPECT_TRUE(snapshot().empty());
}

TEST_F(FileSystemTest, TouchCreatesEmptyAndKeepsExisting) {
  // The last byte, 0x1A, ends a text file under DOS; touch must keep it like any other.
  write("keep.ctl", "abc\x1A");
  files().touch("KEEP.CTL");
  EXPECT_EQ(read("keep.ctl"), "abc\x1A");
  files().touch("FRESH.CTL");
  EXPECT_EQ(read("FRESH.CTL"), "");
}

TEST_F(FileSystemTest, TouchFailsOnAFolderOrAMissingFolder) {
  fs::create_directories(path("netmail"));
  EXPECT_THROW(files().touch("NETMAIL"), Failure);
  EXPECT_THROW(files().touch("NOWHERE\\X.CTL"), Failure);
  EXPECT_FALSE(exists("NOWHERE"));
}

TEST_F(FileSystemTest, ReplaceLeavesNoTemporary) {
  write("netmail/1.msg", "old");
  files().replace("NETMAIL\\1.MSG", "new bytes");
  EXPECT_EQ(read("netmail/1.msg"), "new bytes");
  // The name stays 1.msg although the path said 1.MSG, and nothing else is left beside it.
  EXPECT_EQ(namesIn("netmail"), std::vector<std::string>{"1.msg"});
}

TEST_F(FileSystemTest, FailedReplaceLeavesTheOldFileAndNoTemporary) {
  // A folder in the file's place: the rename over it fails at the last step.
  fs::create_directories(path("netmail/1.msg"));
  write("netmail/1.msg/inside", "x");
  EXPECT_THROW(files().replace("NETMAIL\\1.MSG", "new"), Failure);
  EXPECT_EQ(namesIn("netmail"), std::vector<std::string>{"1.msg"});
  EXPECT_EQ(read("netmail/1.msg/inside"), "x");
}

// Another run holds the lock: the second waits, says so once per lock, and
// goes on when the first lets go.
TEST_F(FileSystemTest, FolderLocksWaitForAnotherRun) {
  fs::create_directories(path("netmail"));
  auto [netmail, here] = files().lockFolders("NETMAIL\\", ".", {});
  ASSERT_TRUE(netmail.held());
  ASSERT_TRUE(here.held());
  std::atomic<int> notices = 0;
  std::atomic<bool> through = false;
  std::thread other([&] {
    DiskFileSystem second(folder_.string());
    // Names the same two folders the other way round. Both runs still lock in one order, so this
    // one stops at its first lock and gives a single notice while both are held.
    auto locks = second.lockFolders(".", "netmail", {[&](int) { ++notices; }});
    through = locks.first.held() && locks.second.held();
  });
  // Waits at most about a second (500 times 2 ms), so a missing notice fails the test instead of
  // hanging it.
  for (int i = 0; i < 500 && notices == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(notices, 1);
  EXPECT_FALSE(through);
  netmail.release();
  here.release();
  other.join();
  EXPECT_TRUE(through);
  // Between the two releases the other run may get the first lock and still find the second one
  // held, which adds one more notice.
  EXPECT_LE(notices, 2);
}

// Unlike touch, which accepts an existing file, creating must fail here and leave the old bytes
// alone.
TEST_F(FileSystemTest, CreateForWritingRefusesAFileThere) {
  write("x.lax", "old");
  EXPECT_THROW(files().createForWriting("x.lax"), Failure);
  EXPECT_EQ(read("x.lax"), "old");
}

}  // namespace
}  // namespace morvel::testing
