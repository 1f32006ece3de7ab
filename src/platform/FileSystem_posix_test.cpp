// What only Linux can show: names that differ in case alone, the program's
// own name lookups, mode bits, links, FIFOs and devices. Windows has none of
// these, and wine follows links that Windows would not.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "RunFixture.h"
#include "platform/DirListing.h"
#include "platform/DiskFileSystem.h"
#include "platform/FileSystem_test.h"
#include "text/Failure.h"

namespace morvel::testing {

// Linux folders have neither drive letters nor backslashes.
std::string dosFormOf(const std::filesystem::path& folder) {
  std::string text = "C:" + folder.string();
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

namespace {

namespace fs = std::filesystem;

TEST_F(FileSystemTest, TheHostPathHasTheNamesOnDisk) {
  write("netmail/17.msg", "seventeen");
  EXPECT_EQ(files().hostPath("NETMAIL\\17.MSG"), (folder_ / "netmail" / "17.msg").string());
}

TEST_F(FileSystemTest, ExactNamePreferredThenFirstInByteOrder) {
  write("m/a.msg", "lower");
  write("m/A.MSG", "upper");
  write("m/a.MSG", "mixed");
  EXPECT_EQ(contentsOf("M\\a.msg"), "lower");
  EXPECT_EQ(contentsOf("M\\A.MSG"), "upper");
  EXPECT_EQ(contentsOf("M\\a.MSG"), "mixed");
  EXPECT_EQ(contentsOf("M\\A.msg"), "upper") << "A.MSG comes first in byte order";
  EXPECT_EQ(contentsOf("M\\a.Msg"), "upper");
}

// Names come from the listing's own pass over the folder; no lookup reads it
// again until another program may have changed it. Windows looks up names
// itself, so no pass of the program's serves it there.
TEST_F(FileSystemTest, TheListingsPassServesTheLookups) {
  write("netmail/1.msg", "one");
  writeDirListing(files(), "NETMAIL\\", "*.MSG", "x.lax");
  write("netmail/7.msg", "made behind the program's back");
  EXPECT_EQ(files().hostPath("NETMAIL\\1.MSG"), path("netmail/1.msg").string());
  EXPECT_EQ(files().hostPath("NETMAIL\\7.MSG"), path("netmail/7.MSG").string());
  files().forgetFolders();
  EXPECT_EQ(files().hostPath("NETMAIL\\7.MSG"), path("netmail/7.msg").string());
}

// A file the program made and kept is found through another case, although
// the folder's pass never saw it. Windows keeps names as it finds them.
TEST_F(FileSystemTest, MadeNamesAreFoundInAnyCase) {
  write("netmail/1.msg", "one");
  EXPECT_EQ(files().hostPath("NETMAIL\\1.MSG"), path("netmail/1.msg").string());
  EXPECT_EQ(files().hostPath("NETMAIL\\NOTES.TXT"), path("netmail/NOTES.TXT").string());
  files().touch("NETMAIL\\17.Msg");
  files().createForWriting("NETMAIL\\Notes.Txt")->close();
  EXPECT_EQ(files().hostPath("NETMAIL\\17.MSG"), path("netmail/17.Msg").string());
  EXPECT_EQ(files().hostPath("NETMAIL\\NOTES.TXT"), path("netmail/Notes.Txt").string());
}

TEST_F(FileSystemTest, TouchNeverCreatesAFileBehindALink) {
  // A link to nothing is left for the delete that follows on the walk.
  fs::create_symlink(path("target.msg"), path("link.msg"));
  EXPECT_NO_THROW(files().touch("LINK.MSG"));
  EXPECT_FALSE(exists("target.msg"));
  EXPECT_TRUE(fs::is_symlink(path("link.msg")));
}

TEST_F(FileSystemTest, CreateForWritingRefusesALink) {
  write("target.txt", "keep");
  fs::create_symlink(path("target.txt"), path("x.lax"));
  EXPECT_THROW(files().createForWriting("x.lax"), Failure);
  EXPECT_EQ(read("target.txt"), "keep");
}

// Windows has no mode bits; its read-only attribute refuses the move there,
// which wine does not, so only Linux can show it.
TEST_F(FileSystemTest, ReplaceKeepsPermissions) {
  write("netmail/1.msg", "old");
  fs::permissions(path("netmail/1.msg"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  files().replace("NETMAIL\\1.MSG", "new bytes");
  EXPECT_EQ(fs::status(path("netmail/1.msg")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// The netmail folder may be the current folder: one lock, or a run would
// wait for itself.
TEST_F(FileSystemTest, SameFolderTwiceIsOneLock) {
  auto [first, second] = files().lockFolders(dosFormOf(folder_), ".", {});
  EXPECT_TRUE(first.held());
  EXPECT_FALSE(second.held());
  auto [missing, here] = files().lockFolders("NOWHERE\\", "SUB\\..", {});
  EXPECT_FALSE(missing.held());
  EXPECT_FALSE(here.held()) << "SUB does not exist";
}

// A run that created the log and then took it away again, while another
// waited for its lock: the waiting one writes to the log the name names.
// wine keeps a removed file's name while it is open.
TEST_F(FileSystemTest, LogWaitFollowsTheNameNotTheOldFile) {
  const auto first = files().openForUpdate("A.LOG", {});
  std::atomic<bool> waiting = false;
  std::thread other([&] {
    DiskFileSystem second(folder_.string());
    const auto log = second.openForUpdate("A.LOG", {[&](int) { waiting = true; }});
    log->writeAndClose(log->length(), "second\r\n");
  });
  for (int i = 0; i < 500 && !waiting; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(waiting);
  fs::remove(path("A.LOG"));
  first->close();
  other.join();
  EXPECT_EQ(read("A.LOG"), "second\r\n");
}

TEST_F(FileSystemTest, OnlyRegularFilesAreOpened) {
  fs::create_directories(path("folder"));
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0666), 0);
  fs::create_symlink("/dev/zero", path("zero"));
  fs::create_symlink("/dev/null", path("null"));
  expectOnlyRegularFilesOpened({"FIFO", "ZERO", "NULL", "FOLDER"}, {"FIFO", "ZERO", "FOLDER"},
                               "NULL");
  EXPECT_TRUE(fs::is_fifo(path("fifo")));
}

// Creating through a link to nothing would make a file wherever it points.
TEST_F(FileSystemTest, LogIsNotCreatedThroughALinkToNothing) {
  fs::create_symlink(path("elsewhere.log"), path("a.log"));
  EXPECT_THROW(files().openForUpdate("A.LOG", {}), Failure);
  EXPECT_FALSE(exists("elsewhere.log"));
}

}  // namespace
}  // namespace morvel::testing
