#include "platform/FileSystem.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "Host.h"
#include "RunFixture.h"
#include "dos/Failure.h"
#include "platform/DirListing.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;

// Backslashes instead of slashes and a drive letter in front: the folder as
// a DOS path. Windows has both already.
std::string dosFormOf(const fs::path& folder) {
  if (kOnWindows) return folder.string();
  std::string text = "C:" + folder.string();
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

class FileSystemTest : public RunTest {
 protected:
  FileSystem& files() { return platform_.files(); }
  std::string contentsOf(const std::string& dosPath) {
    InputFile file = files().openForReading(dosPath);
    return file.readAt(0, 1 << 16);
  }
  std::vector<std::string> namesIn(const std::string& relative) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path(relative))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(FileSystemTest, LowerCaseNamesOnDiskThroughUpperCasePaths) {
  write("seg/n442.ctl", "control");
  write("netmail/17.msg", "seventeen");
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
  // Windows ignores letter case itself: the path is used as written.
  const fs::path named =
      kOnWindows ? folder_ / "NETMAIL" / "17.MSG" : folder_ / "netmail" / "17.msg";
  EXPECT_EQ(files().hostPath("NETMAIL\\17.MSG"), named.string());
}

TEST_F(FileSystemTest, NewNamesAreKeptAsWritten) {
  write("netmail/1.msg", "one");
  files().touch("NETMAIL\\NEW.MSG");
  files().touch("NEWFILE.Txt");
  EXPECT_EQ(namesIn("netmail"), (std::vector<std::string>{"1.msg", "NEW.MSG"}));
  EXPECT_TRUE(exists("NEWFILE.Txt"));
  EXPECT_EQ(read("netmail/1.msg"), "one");
}

TEST_F(FileSystemTest, ExactNamePreferredThenFirstInByteOrder) {
  if (kOnWindows) GTEST_SKIP() << "a Windows folder holds no two names that differ in case alone";
  write("m/a.msg", "lower");
  write("m/A.MSG", "upper");
  write("m/a.MSG", "mixed");
  EXPECT_EQ(contentsOf("M\\a.msg"), "lower");
  EXPECT_EQ(contentsOf("M\\A.MSG"), "upper");
  EXPECT_EQ(contentsOf("M\\a.MSG"), "mixed");
  EXPECT_EQ(contentsOf("M\\A.msg"), "upper") << "A.MSG comes first in byte order";
  EXPECT_EQ(contentsOf("M\\a.Msg"), "upper");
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
  files().touch("NETMAIL\\17.MSG");
  files().remove("NETMAIL\\17.MSG");
  EXPECT_EQ(namesIn("netmail"), std::vector<std::string>{});
  EXPECT_THROW(files().openForReading("NETMAIL\\17.MSG"), Failure);
  files().touch("NETMAIL\\17.MSG");
  EXPECT_EQ(namesIn("netmail"), std::vector<std::string>{"17.MSG"});
  files().remove("NETMAIL\\17.MSG");
  EXPECT_EQ(namesIn("netmail"), std::vector<std::string>{});
}

// Names come from the listing's own pass over the folder; no lookup reads it
// again until another program may have changed it.
TEST_F(FileSystemTest, TheListingsPassServesTheLookups) {
  if (kOnWindows)
    GTEST_SKIP() << "Windows looks up names itself: no pass of the program's serves it";
  write("netmail/1.msg", "one");
  writeDirListing(files(), "NETMAIL\\", "*.MSG", "x.lax");
  write("netmail/7.msg", "made behind the program's back");
  EXPECT_EQ(files().hostPath("NETMAIL\\1.MSG"), path("netmail/1.msg").string());
  EXPECT_EQ(files().hostPath("NETMAIL\\7.MSG"), path("netmail/7.MSG").string());
  files().forgetFolders();
  EXPECT_EQ(files().hostPath("NETMAIL\\7.MSG"), path("netmail/7.msg").string());
}

// A file the program made and kept is found through another case, although
// the folder's pass never saw it.
TEST_F(FileSystemTest, MadeNamesAreFoundInAnyCase) {
  if (kOnWindows) GTEST_SKIP() << "Windows looks up names itself and keeps them as it finds them";
  write("netmail/1.msg", "one");
  EXPECT_EQ(files().hostPath("NETMAIL\\1.MSG"), path("netmail/1.msg").string());
  EXPECT_EQ(files().hostPath("NETMAIL\\NOTES.TXT"), path("netmail/NOTES.TXT").string());
  files().touch("NETMAIL\\17.Msg");
  files().createForWriting("NETMAIL\\Notes.Txt").close();
  EXPECT_EQ(files().hostPath("NETMAIL\\17.MSG"), path("netmail/17.Msg").string());
  EXPECT_EQ(files().hostPath("NETMAIL\\NOTES.TXT"), path("netmail/Notes.Txt").string());
}

TEST_F(FileSystemTest, RefusedPathsFailAndTouchNothing) {
  for (const char* bad : {"", "A*.MSG", "A?.MSG", "X>Y", "NET:X", "A\x01"}) {
    EXPECT_THROW(files().touch(bad), Failure) << bad;
    EXPECT_THROW(files().openForReading(bad), Failure) << bad;
    EXPECT_THROW(files().remove(bad), Failure) << bad;
  }
  EXPECT_TRUE(snapshot().empty());
}

TEST_F(FileSystemTest, TouchCreatesEmptyAndKeepsExisting) {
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

TEST_F(FileSystemTest, TouchNeverCreatesAFileBehindALink) {
  if (kOnWindows) GTEST_SKIP() << "wine follows the Linux links that Windows would not";
  // A link to nothing is left for the delete that follows on the walk.
  fs::create_symlink(path("target.msg"), path("link.msg"));
  EXPECT_NO_THROW(files().touch("LINK.MSG"));
  EXPECT_FALSE(exists("target.msg"));
  EXPECT_TRUE(fs::is_symlink(path("link.msg")));
}

TEST_F(FileSystemTest, CreateForWritingRefusesALink) {
  if (kOnWindows) GTEST_SKIP() << "wine follows the Linux links that Windows would not";
  write("target.txt", "keep");
  fs::create_symlink(path("target.txt"), path("x.lax"));
  EXPECT_THROW(files().createForWriting("x.lax"), Failure);
  EXPECT_EQ(read("target.txt"), "keep");
}

TEST_F(FileSystemTest, ReplaceKeepsPermissionsAndLeavesNoTemporary) {
  write("netmail/1.msg", "old");
  fs::permissions(path("netmail/1.msg"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  files().replace("NETMAIL\\1.MSG", "new bytes");
  EXPECT_EQ(read("netmail/1.msg"), "new bytes");
  // Windows has no mode bits; its read-only attribute refuses the move there,
  // which wine does not, so only Linux can show it.
  if (!kOnWindows) {
    EXPECT_EQ(fs::status(path("netmail/1.msg")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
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
    FileSystem second(folder_.string());
    auto locks = second.lockFolders(".", "netmail", [&] { ++notices; });
    through = locks.first.held() && locks.second.held();
  });
  for (int i = 0; i < 500 && notices == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(notices, 1);
  EXPECT_FALSE(through);
  netmail.release();
  here.release();
  other.join();
  EXPECT_TRUE(through);
  EXPECT_LE(notices, 2);
}

// The netmail folder may be the current folder: one lock, or a run would
// wait for itself.
TEST_F(FileSystemTest, SameFolderTwiceIsOneLock) {
  auto [first, second] = files().lockFolders(dosFormOf(folder_), ".", {});
  EXPECT_TRUE(first.held());
  EXPECT_FALSE(second.held());
  // Windows reads ".." off the text: there SUB\.. would be this folder again.
  auto [missing, here] = files().lockFolders("NOWHERE\\", kOnWindows ? "SUB\\" : "SUB\\..", {});
  EXPECT_FALSE(missing.held());
  EXPECT_FALSE(here.held()) << "SUB does not exist";
}

// A run that created the log and then took it away again, while another
// waited for its lock: the waiting one writes to the log the name names.
TEST_F(FileSystemTest, LogWaitFollowsTheNameNotTheOldFile) {
  if (kOnWindows) GTEST_SKIP() << "wine keeps a removed file's name while it is open";
  UpdateFile first = files().openForUpdate("A.LOG", {});
  std::atomic<bool> waiting = false;
  std::thread other([&] {
    FileSystem second(folder_.string());
    UpdateFile log = second.openForUpdate("A.LOG", [&] { waiting = true; });
    log.writeAndClose(log.length(), "second\r\n");
  });
  for (int i = 0; i < 500 && !waiting; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(waiting);
  fs::remove(path("A.LOG"));
  first.close();
  other.join();
  EXPECT_EQ(read("A.LOG"), "second\r\n");
}

// Windows has neither FIFOs nor links to devices: a folder, and its own null
// device, which only the log may be.
TEST_F(FileSystemTest, OnlyRegularFilesAreOpened) {
  fs::create_directories(path("folder"));
#ifdef _WIN32
  const std::vector<std::string> refused = {"FOLDER", "NUL"};
  const std::vector<std::string> refusedForUpdate = {"FOLDER"};
  const std::string nullDevice = "NUL";
#else
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0666), 0);
  fs::create_symlink("/dev/zero", path("zero"));
  fs::create_symlink("/dev/null", path("null"));
  const std::vector<std::string> refused = {"FIFO", "ZERO", "NULL", "FOLDER"};
  const std::vector<std::string> refusedForUpdate = {"FIFO", "ZERO", "FOLDER"};
  const std::string nullDevice = "NULL";
#endif
  for (const std::string& name : refused) {
    EXPECT_THROW(files().touch(name), Failure) << name;
    EXPECT_THROW(files().openForReading(name), Failure) << name;
  }
  for (const std::string& name : refusedForUpdate) {
    EXPECT_THROW(files().openForUpdate(name, {}), Failure) << name;
  }
  files().openForUpdate(nullDevice, {}).writeAndClose(0, "gone");
  if (!kOnWindows) {
    EXPECT_TRUE(fs::is_fifo(path("fifo")));
  }
}

// Creating through a link to nothing would make a file wherever it points.
TEST_F(FileSystemTest, LogIsNotCreatedThroughALinkToNothing) {
  if (kOnWindows) GTEST_SKIP() << "wine follows the Linux links that Windows would not";
  fs::create_symlink(path("elsewhere.log"), path("a.log"));
  EXPECT_THROW(files().openForUpdate("A.LOG", {}), Failure);
  EXPECT_FALSE(exists("elsewhere.log"));
}

TEST_F(FileSystemTest, CreateForWritingRefusesAFileThere) {
  write("x.lax", "old");
  EXPECT_THROW(files().createForWriting("x.lax"), Failure);
  EXPECT_EQ(read("x.lax"), "old");
}

}  // namespace
}  // namespace morvel::testing
