// Windows paths are native: drive letters and separators as written, the
// file system's own case rules, and the name that a replaced file keeps.
#include <windows.h>

#include "platform/DiskFileSystem.h"
// After windows.h, whose declarations it needs.
#include <sddl.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RunFixture.h"
#include "platform/FileSystem_test.h"
#include "platform/FolderLock_win32_test.h"
#include "platform/NameOnDisk_win32.h"
#include "platform/WidePath_win32.h"
#include "text/Failure.h"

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
      // Two separators: a share, used as written.
      {"C:\\WORK", "\\\\HUB\\FIDO\\SEG\\N442.CTL", "\\\\HUB\\FIDO\\SEG\\N442.CTL"},
      {"C:\\WORK", "//hub/fido/", "\\\\hub\\fido\\"},
  };
  for (const auto& c : cases) {
    DiskFileSystem files(c.currentFolder);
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
// run created, empty, goes again; the handle here lacks the right to write.
TEST_F(WindowsFiles, RefusedLogEntryPutsTheLogBack) {
  for (const bool created : {false, true}) {
    write("A.LOG", created ? "" : "earlier\r\n");
    const std::string host = path("A.LOG").string();
    const HANDLE file = CreateFileW(widePath(host).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DiskUpdateFile log(FileHandle(file), host, created, false);
    EXPECT_THROW(log.writeAndClose(created ? 0 : 9, "entry\r\n"), Failure) << created;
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

// Windows has neither FIFOs nor links to devices: a folder, and its own
// device names, with an extension too; only the log may be the null device.
TEST_F(FileSystemTest, OnlyRegularFilesAreOpened) {
  std::filesystem::create_directories(path("folder"));
  expectOnlyRegularFilesOpened({"FOLDER", "NUL", "nul.txt", "CON", "COM1", "PRN.TXT"},
                               {"FOLDER", "CON", "AUX", "COM1", "PRN.TXT", "FOLDER\\LPT1.LOG"},
                               "nul.txt");
  files().openForUpdate("FOLDER\\NUL", {})->writeAndClose(0, "gone");
}

// The check sees a device name as the run treats it, never as a failed lookup.
TEST_F(FileSystemTest, DeviceNamesAreDevices) {
  for (const char* name : {"NUL", "nul.txt", "FOLDER\\Nul.Log"}) {
    const EntryState state = files().state(name);
    EXPECT_EQ(state.kind, EntryState::Other) << name;
    EXPECT_TRUE(state.nullDevice && state.writable) << name;
  }
  for (const char* name : {"CON", "AUX", "COM1", "PRN.TXT"}) {
    const EntryState state = files().state(name);
    EXPECT_EQ(state.kind, EntryState::Other) << name;
    EXPECT_FALSE(state.nullDevice || state.writable) << name;
  }
  EXPECT_THROW(files().openUntouched("CON"), Failure);
}

// A log viewer (the C runtime's "r") and another logger ("a") keep the log
// open without delete sharing: the entry goes in all the same.
TEST_F(FileSystemTest, TheLogOpensWhileOthersKeepItOpen) {
  write("A.LOG", "earlier\r\n");
  const std::wstring log = widePath(path("A.LOG").string());
  const HANDLE appender =
      CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const HANDLE reader = CreateFileW(log.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(appender, INVALID_HANDLE_VALUE);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  const FileHandle held[] = {FileHandle(appender), FileHandle(reader)};
  files().openForUpdate("A.LOG", {})->writeAndClose(9, "entry\r\n");
  EXPECT_EQ(read("A.LOG"), "earlier\r\nentry\r\n");
}

// The rewrite keeps what Windows keeps of a file beside its bytes.
TEST_F(FileSystemTest, TheRewriteKeepsTheAttributes) {
  write("netmail/1.msg", "old");
  const std::wstring message = widePath(path("netmail/1.msg").string());
  constexpr DWORD kHiddenSystem = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  ASSERT_TRUE(SetFileAttributesW(message.c_str(), kHiddenSystem | FILE_ATTRIBUTE_ARCHIVE));
  files().replace("NETMAIL\\1.MSG", "new");
  EXPECT_EQ(GetFileAttributesW(message.c_str()) & kHiddenSystem, kHiddenSystem);
  EXPECT_EQ(contentsOf("NETMAIL\\1.MSG"), "new");
  EXPECT_EQ(namesIn("netmail"), std::vector<std::string>{"1.msg"});
}

// Past 260 characters a path goes through "\\?\", which wine takes though it
// would not stop the plain form.
TEST_F(FileSystemTest, LongPathsGoThroughThePrefix) {
  std::string dos = dosFormOf(folder_);
  while (dos.size() < 300) {
    dos += "\\" + std::string(40, 'f');
    ASSERT_TRUE(CreateDirectoryW(widePath(dos).c_str(), nullptr));
  }
  const std::string message = dos + "\\1.MSG";
  EXPECT_EQ(widePath(files().hostPath(message)).substr(0, 4), L"\\\\?\\");
  const auto file = files().createForWriting(message);
  file->write("old");
  file->close();
  EXPECT_EQ(files().state(message).kind, EntryState::File);
  files().replace(message, "new");
  EXPECT_EQ(contentsOf(message), "new");
  EXPECT_TRUE(files().folderState(message).writable);
}

// Whether a folder takes a new file is its access for this user: a folder
// whose security descriptor denies it cannot be written, attributes aside.
TEST_F(FileSystemTest, AFolderDeniedByItsAccessCannotBeWritten) {
  std::filesystem::create_directories(path("denied"));
  std::filesystem::create_directories(path("open"));
  PSECURITY_DESCRIPTOR denying = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
      L"D:(D;;0x2;;;WD)(A;;FA;;;WD)", SDDL_REVISION_1, &denying, nullptr));
  const bool set = SetFileSecurityW(widePath(path("denied").string()).c_str(),
                                    DACL_SECURITY_INFORMATION, denying);
  LocalFree(denying);
  ASSERT_TRUE(set) << GetLastError();
  EXPECT_FALSE(files().state("DENIED").writable);
  EXPECT_TRUE(files().state("DENIED").readable);
  EXPECT_FALSE(files().folderState("DENIED\\SEG.LOG").writable);
  EXPECT_TRUE(files().state("OPEN").writable);
}

// What another program may have made at a folder's lock, or keep there: a
// run waits only for another run's lock and for a lock file kept open
// unshared, and takes the lock the moment either lets go. Nothing is left in
// the folder once the run lets go itself.
TEST_F(FileSystemTest, FolderLocksWaitOnlyForTheirHolders) {
  using Clock = std::chrono::steady_clock;
  struct Holding {
    std::vector<FileHandle> handles;
    std::pair<Lock, Lock> locks;
  };
  const auto openLockFile = [](const std::filesystem::path& folder, DWORD sharing) {
    return FileHandle(CreateFileW(widePath((folder / ".morvel.lock").string()).c_str(),
                                  GENERIC_READ | GENERIC_WRITE, sharing, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  };
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&, Holding&)> hold;
    bool waits;
  } cases[] = {
      {"the old lock's pipe",
       [](const auto& folder, Holding& held) { held.handles.push_back(oldFolderLockPipe(folder)); },
       false},
      {"a lock file left", [&](const auto& folder, Holding&) { openLockFile(folder, 0); }, false},
      {"a lock file kept open unshared",
       [&](const auto& folder, Holding& held) { held.handles.push_back(openLockFile(folder, 0)); },
       true},
      {"another run's lock",
       [](const auto& folder, Holding& held) {
         DiskFileSystem other(folder.parent_path().string());
         held.locks = other.lockFolders(folder.filename().string(), "NOWHERE\\", {});
       },
       true},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "folder" + std::to_string(++number);
    std::filesystem::create_directories(path(name));
    auto held = std::make_unique<Holding>();
    c.hold(path(name), *held);
    ASSERT_TRUE(held->handles.empty() || held->handles.back().fd() != INVALID_HANDLE_VALUE);
    std::atomic<bool> waiting = false;
    std::atomic<bool> taken = false;
    Clock::time_point takenAt{};
    std::thread run([&] {
      try {
        DiskFileSystem files(folder_.string());
        auto locks = files.lockFolders(name, "NOWHERE\\", {[&](int) { waiting = true; }});
        takenAt = Clock::now();
        taken = locks.first.held();
      } catch (const Failure&) {
      }
    });
    for (int i = 0; i < 500 && !waiting && !taken; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(waiting, c.waits);
    const Clock::time_point letGo = Clock::now();
    held.reset();
    run.join();
    EXPECT_TRUE(taken);
    if (c.waits) {
      EXPECT_LT(takenAt - letGo, std::chrono::seconds(3));
    }
    EXPECT_EQ(namesIn(name), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace morvel::testing
