// Each prediction of the dry run held against the real operation: two copies
// of one folder, the dry operation on one and the real one on the other.
#include "platform/DryRunFileSystem.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "RunFixture.h"
#include "platform/DiskFileSystem.h"
#include "platform/FolderLock_win32_test.h"
#include "platform/WidePath_win32.h"
#include "text/Failure.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Thrown by a wait's first notice: the real run would wait there.
struct Waited {};

// What another program holds while the operation runs.
struct Held {
  std::vector<FileHandle> files;
  std::vector<std::pair<Lock, Lock>> folders;
};

void holdOpen(Held& held, const fs::path& file, DWORD access, DWORD sharing) {
  const HANDLE handle = CreateFileW(widePath(file.string()).c_str(), access, sharing, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE) << GetLastError();
  held.files.emplace_back(handle);
}

void writeFile(const fs::path& file) {
  std::ofstream(file, std::ios::binary) << "old\r\n";
}

using Layout = std::function<void(const fs::path& entry, Held&)>;

void nothing(const fs::path&, Held&) {}
void file(const fs::path& entry, Held&) {
  writeFile(entry);
}

struct Condition {
  const char* name;
  const char* entry;
  Layout layOut;  // before `held` is taken
  Layout hold;
};

const Condition kConditions[] = {
    {"missing", "ENTRY.TXT", nothing, nothing},
    {"no folder", "NOWHERE\\ENTRY.TXT", nothing, nothing},
    {"present", "ENTRY.TXT", file, nothing},
    {"read-only", "ENTRY.TXT",
     [](const fs::path& entry, Held&) {
       writeFile(entry);
       ASSERT_TRUE(SetFileAttributesW(widePath(entry.string()).c_str(), FILE_ATTRIBUTE_READONLY));
     },
     nothing},
    {"a folder", "ENTRY.TXT", [](const fs::path& entry, Held&) { fs::create_directory(entry); },
     nothing},
    {"the null device", "NUL", nothing, nothing},
    {"the console", "CON", nothing, nothing},
    {"a port", "COM1", nothing, nothing},
    {"held unshared", "ENTRY.TXT", file,
     [](const fs::path& entry, Held& held) {
       holdOpen(held, entry, GENERIC_READ | GENERIC_WRITE, 0);
     }},
    // A log viewer.
    {"held sharing only reads", "ENTRY.TXT", file,
     [](const fs::path& entry, Held& held) {
       holdOpen(held, entry, GENERIC_READ, FILE_SHARE_READ);
     }},
    // Another logger that lets the file go, not be written.
    {"held without write sharing", "ENTRY.TXT", file,
     [](const fs::path& entry, Held& held) {
       holdOpen(held, entry, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE);
     }},
    {"locked by another handle", "ENTRY.TXT", file,
     [](const fs::path& entry, Held& held) {
       holdOpen(held, entry, GENERIC_READ | GENERIC_WRITE, kShareAll);
       OVERLAPPED whole{};
       ASSERT_TRUE(LockFileEx(held.files.back().fd(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD,
                              MAXDWORD, &whole));
     }},
    {"a folder another run locks", "ENTRY.TXT",
     [](const fs::path& entry, Held&) { fs::create_directory(entry); },
     [](const fs::path& entry, Held& held) {
       DiskFileSystem other(entry.parent_path().string());
       held.folders.push_back(other.lockFolders("ENTRY.TXT", "ENTRY.TXT", {}));
     }},
    // Another program's, of any user: the lock is a file now.
    {"a folder with the old lock's pipe", "ENTRY.TXT",
     [](const fs::path& entry, Held&) { fs::create_directory(entry); },
     [](const fs::path& entry, Held& held) {
       held.files.push_back(oldFolderLockPipe(entry));
       ASSERT_NE(held.files.back().fd(), kNoFile);
     }},
    {"a folder with a lock file left", "ENTRY.TXT",
     [](const fs::path& entry, Held&) {
       fs::create_directory(entry);
       writeFile(entry / ".morvel.lock");
     },
     nothing},
    {"a folder whose lock file is held unshared", "ENTRY.TXT",
     [](const fs::path& entry, Held&) {
       fs::create_directory(entry);
       writeFile(entry / ".morvel.lock");
     },
     [](const fs::path& entry, Held& held) {
       holdOpen(held, entry / ".morvel.lock", GENERIC_READ | GENERIC_WRITE, 0);
     }},
};

using Operation = std::function<void(FileSystem&, const std::string& name, const WaitNotice&)>;

// Each operation with its outcome under each condition above, in their
// order: '+' succeeds, '-' fails, 'w' waits for another run's lock, '~' as
// the system decides, '.' left out; in groups: missing, no folder, present,
// read-only, a folder; NUL, CON, COM1; held unshared, sharing reads, without
// write sharing, locked; a locked folder, one with the old lock's pipe, with
// a lock file left, with one held unshared. Where wine cannot show Windows:
// - read-only: wine run by root opens a read-only file for writing, which
//   Windows refuses; the delete and ReplaceFileW refuse it on both.
// - COM1: the real delete, rewrite, lock and walk open the port itself
//   (under wine the host's /dev/ttyS0).
// - NUL and CON on the walk: its touch opens a device by name (NUL opens).
// Not here at all: links, which wine follows as Unix links where Windows
// opens the link, and a security descriptor that denies access, which
// wine's AccessCheck reads and its opens do not.
struct Named {
  const char* name;
  const char* outcomes;
  Operation run;
};

const Named kOperations[] = {
    {"touch", "+-+~- --- ---+ ----",
     [](FileSystem& files, const std::string& name, const WaitNotice&) { files.touch(name); }},
    {"openForReading", "--++- --- -+++ ----",
     [](FileSystem& files, const std::string& name, const WaitNotice&) {
       files.openForReading(name)->close();
     }},
    {"openForUpdate", "+-+~- +-- ---w ----",
     [](FileSystem& files, const std::string& name, const WaitNotice& onWait) {
       const auto log = files.openForUpdate(name, {onWait});
       log->writeAndClose(log->length(), "entry\r\n");
     }},
    {"createForWriting", "+---- --- ---- ----",
     [](FileSystem& files, const std::string& name, const WaitNotice&) {
       const auto file = files.createForWriting(name);
       file->write("new\r\n");
       file->close();
     }},
    {"remove", "--+-- --. --++ ----",
     [](FileSystem& files, const std::string& name, const WaitNotice&) { files.remove(name); }},
    {"replace", "+-+-- --. --++ ----",
     [](FileSystem& files, const std::string& name, const WaitNotice&) {
       files.replace(name, "new\r\n");
     }},
    {"touchAndOpen", "+-+~- ... ---+ ----",
     [](FileSystem& files, const std::string& name, const WaitNotice&) {
       const auto separator = name.rfind('\\');
       const std::string folder = separator == std::string::npos ? "." : name.substr(0, separator);
       files.folderAt(folder)->touchAndOpen(name.substr(separator + 1)).file->close();
     }},
    {"lockFolders", "++--+ --. ---- w++w",
     [](FileSystem& files, const std::string& name, const WaitNotice& onWait) {
       files.lockFolders(name, ".", {onWait});
     }},
};

char outcomeOf(const Operation& operation, FileSystem& files, const std::string& name) {
  try {
    operation(files, name, [](int) { throw Waited(); });
  } catch (const Waited&) {
    return 'w';
  } catch (const Failure&) {
    return '-';
  }
  // The dry run never waits: it notes that another run holds the lock.
  if (const auto* dry = dynamic_cast<DryRunFileSystem*>(&files)) {
    for (const auto& step : dry->steps()) {
      if (step.kind == DryRunFileSystem::Step::LockHeld) return 'w';
    }
  }
  return '+';
}

// The folder and every entry under it: attributes, time of writing, bytes.
std::map<std::string, std::string> stateOf(const fs::path& folder) {
  std::map<std::string, std::string> state;
  const auto note = [&](const fs::path& entry) {
    std::ostringstream seen;
    seen << GetFileAttributesW(widePath(entry.string()).c_str()) << ' '
         << fs::last_write_time(entry).time_since_epoch().count();
    if (fs::is_regular_file(entry)) seen << ' ' << std::ifstream(entry, std::ios::binary).rdbuf();
    state[fs::relative(entry, folder).string()] = seen.str();
  };
  note(folder);
  for (const auto& entry : fs::recursive_directory_iterator(folder)) note(entry.path());
  return state;
}

void clearReadOnly(const fs::path& folder) {
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    SetFileAttributesW(widePath(entry.path().string()).c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

class DryRunPredictions : public RunTest {};

TEST_F(DryRunPredictions, EachIsWhatTheRealOperationMeets) {
  for (const auto& [operationName, expected, run] : kOperations) {
    std::string outcomes = expected;
    std::erase(outcomes, ' ');
    ASSERT_EQ(outcomes.size(), std::size(kConditions)) << operationName;
    for (std::size_t column = 0; column < outcomes.size(); ++column) {
      if (outcomes[column] == '.') continue;
      const Condition& condition = kConditions[column];
      SCOPED_TRACE(std::string(operationName) + ", " + condition.name);
      const fs::path both = path(std::string(operationName) + "-" + std::to_string(column));
      const fs::path dry = both / "dry";
      const fs::path real = both / "real";
      Held held;
      for (const fs::path& copy : {dry, real}) {
        fs::create_directories(copy);
        condition.layOut(copy / condition.entry, held);
      }
      for (const fs::path& copy : {dry, real}) condition.hold(copy / condition.entry, held);
      ASSERT_FALSE(HasFatalFailure());

      // While held: another run's lock file comes and goes with its lock.
      const auto before = stateOf(dry);
      DryRunFileSystem dryFiles(dry.string());
      const char predicted = outcomeOf(run, dryFiles, condition.entry);
      EXPECT_EQ(stateOf(dry), before) << "the dry copy changed";
      DiskFileSystem realFiles(real.string());
      const char met = outcomeOf(run, realFiles, condition.entry);
      held = Held();

      EXPECT_EQ(predicted, met);
      if (outcomes[column] != '~') {
        EXPECT_EQ(met, outcomes[column]);
      }
      clearReadOnly(both);
    }
  }
}

// A folder's lock is held by whoever made its lock file, whom its owner
// names; the log's by whoever opened it, which no owner tells.
TEST_F(DryRunPredictions, TheCheckNamesTheUserWhoseRunHoldsAFolder) {
  fs::create_directories(path("netmail"));
  write("SEG.LOG", "old\r\n");
  DiskFileSystem other(folder_.string());
  const auto folders = other.lockFolders("NETMAIL\\", "NOWHERE\\", {});
  const auto log = other.openForUpdate("SEG.LOG", {});
  wchar_t user[257];
  DWORD size = std::size(user);
  ASSERT_TRUE(GetUserNameW(user, &size));

  DryRunFileSystem dry(folder_.string());
  dry.lockFolders("NETMAIL\\", "NOWHERE\\", {});
  dry.openForUpdate("SEG.LOG", {})->close();
  std::map<std::string, std::string> holders;
  for (const auto& step : dry.steps()) {
    if (step.kind == DryRunFileSystem::Step::LockHeld) holders[step.path] = step.holder;
  }
  ASSERT_EQ(holders.size(), 2u);
  const std::string& holder = holders[dry.hostPath("NETMAIL\\")];
  EXPECT_EQ(holder.substr(0, 5), "user ") << holder;
  EXPECT_EQ(holder.substr(holder.rfind('\\') + 1), wideToAnsi(user)) << holder;
  EXPECT_EQ(holders[dry.hostPath("SEG.LOG")], "");
}

}  // namespace
}  // namespace morvel::testing
