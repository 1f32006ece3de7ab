// Windows paths are native: drive letters and separators as written, the
// file system's own case rules, and the name that a replaced file keeps.
#include "platform/FileSystem.h"

#include <windows.h>

#include <string>

#include "RunFixture.h"
#include "dos/Cp437.h"
#include "dos/Failure.h"
#include "platform/FileSystem_test.h"
#include "platform/NameOnDisk_win32.h"

namespace morvel::testing {

// A Windows folder has its drive letter and backslashes already.
std::string dosFormOf(const std::filesystem::path& folder) {
  return folder.string();
}

namespace {

TEST(WindowsPaths, DrivesRootsAndSeparatorsAsWritten) {
  const struct {
    const char* currentFolder;
    const char* dosPath;
    const char* host;
  } cases[] = {
      {"C:\\WORK", "C:\\MNL\\N442.CTL", "C:\\MNL\\N442.CTL"},
      {"C:\\WORK", "c:/mnl//n442.ctl", "c:\\mnl\\n442.ctl"},
      {"C:\\WORK", "N442.CTL", "C:\\WORK\\N442.CTL"},
      {"C:\\WORK\\", "SEG\\N442.CTL", "C:\\WORK\\SEG\\N442.CTL"},
      {"C:\\", "N442.CTL", "C:\\N442.CTL"},
      // A drive without a separator: the current folder of that drive.
      {"C:\\WORK", "C:N442.CTL", "C:\\WORK\\N442.CTL"},
      {"C:\\WORK", "c:N442.CTL", "C:\\WORK\\N442.CTL"},
      {"C:\\WORK", "D:N442.CTL", "D:N442.CTL"},
      // A leading separator: the root of the current folder's drive or share.
      {"D:\\WORK\\SEG", "\\MNL\\N442.CTL", "D:\\MNL\\N442.CTL"},
      {"\\\\HUB\\FIDO\\SEG", "\\MNL\\N442.CTL", "\\\\HUB\\FIDO\\MNL\\N442.CTL"},
      {"C:\\WORK", "NUL", "C:\\WORK\\NUL"},
  };
  for (const auto& c : cases) {
    FileSystem files(c.currentFolder);
    EXPECT_EQ(files.hostPath(c.dosPath), c.host) << c.currentFolder << " " << c.dosPath;
  }
}

class WindowsFiles : public RunTest {};

// Moving a file over "NETMAIL\1.MSG" would name it so where the folder had
// "1.msg"; wine keeps the old name either way, so the lookup is tested here.
TEST_F(WindowsFiles, TheNameOnDiskIsLookedUpIgnoringCase) {
  write("netmail/1.msg", "one");
  const std::string folder = path("NETMAIL").string() + "\\";
  EXPECT_EQ(nameOnDisk(folder + "1.MSG"), folder + "1.msg");
  EXPECT_EQ(nameOnDisk(folder + "2.MSG"), folder + "2.MSG") << "nothing there: as written";
}

// A write that Windows refuses leaves the log as it was, and a log that the
// run created goes again; the handle here lacks the right to write.
TEST_F(WindowsFiles, RefusedLogEntryPutsTheLogBack) {
  for (const bool created : {false, true}) {
    write("A.LOG", "earlier\r\n");
    const std::string host = path("A.LOG").string();
    const HANDLE file = CreateFileW(cp437ToWide(host).c_str(), GENERIC_READ | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    UpdateFile log(FileHandle(file), host, created, false);
    EXPECT_THROW(log.writeAndClose(9, "entry\r\n"), Failure) << created;
    log.close();
    if (created) {
      EXPECT_FALSE(exists("A.LOG"));
    } else {
      EXPECT_EQ(read("A.LOG"), "earlier\r\n");
    }
  }
}

// Windows ignores letter case itself: the path is used as written.
TEST_F(FileSystemTest, TheHostPathIsAsWritten) {
  write("netmail/17.msg", "seventeen");
  EXPECT_EQ(files().hostPath("NETMAIL\\17.MSG"), (folder_ / "NETMAIL" / "17.MSG").string());
}

// The netmail folder may be the current folder: one lock, or a run would
// wait for itself.
TEST_F(FileSystemTest, SameFolderTwiceIsOneLock) {
  auto [first, second] = files().lockFolders(dosFormOf(folder_), ".", {});
  EXPECT_TRUE(first.held());
  EXPECT_FALSE(second.held());
  // Windows reads ".." off the text: here SUB\.. would be this folder again.
  auto [missing, here] = files().lockFolders("NOWHERE\\", "SUB\\", {});
  EXPECT_FALSE(missing.held());
  EXPECT_FALSE(here.held()) << "SUB does not exist";
}

// Windows has neither FIFOs nor links to devices: a folder, and its own null
// device, which only the log may be.
TEST_F(FileSystemTest, OnlyRegularFilesAreOpened) {
  std::filesystem::create_directories(path("folder"));
  expectOnlyRegularFilesOpened({"FOLDER", "NUL"}, {"FOLDER"}, "NUL");
}

}  // namespace
}  // namespace morvel::testing
