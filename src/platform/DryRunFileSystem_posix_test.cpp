// A dry run's answer for each change, held against the change itself: two
// copies of a folder laid out alike, the dry run on one and the disk on the
// other, for each operation and each thing that may stand at its path, as
// the tester and as an unprivileged user. Both must fail or both succeed,
// and the dry run's copy must be left as it was.
#include "platform/DryRunFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "platform/DiskFileSystem.h"
#include "text/Failure.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
// Differs from both root and kNobody, so that the sticky condition has a file that neither of the
// users in the table owns.
constexpr uid_t kSomeoneElse = 4242;
constexpr const char* kFolder = "netmail";
constexpr const char* kName = "5.msg";
constexpr const char* kBytes = "old bytes\r\n";
// Older than the modification time, so that any read would move it on.
constexpr timespec kAccessed{978307200, 0};   // 2001-01-01
constexpr timespec kModified{1009843200, 0};  // 2002-01-01

// Reads errno, so it must follow the failing call before anything else can overwrite it. It is
// used for the tests' own preparations, whose errors thus never pass for an operation's outcome.
void check(bool ok, const std::string& what) {
  if (!ok) throw std::system_error(errno, std::generic_category(), what);
}

// What a condition asks of the tester beyond what any user may do.
enum Need : unsigned { kAnyone = 0, kRoot = 1, kMount = 2, kFlags = 4 };

// One copy as it is laid out: what stands at netmail/5.msg, and how netmail
// is. Owners and flags are put last, so that nothing they forbid is needed.
class Layout {
 public:
  // The two lists belong to the fixture, so TearDown can undo mounts and flags even when a later
  // step of the layout throws.
  Layout(fs::path copy, std::vector<fs::path>& mounts, std::vector<fs::path>& flagged)
      : copy_(std::move(copy)), mounts_(mounts), flagged_(flagged) {}

  fs::path folder() const { return copy_ / kFolder; }
  fs::path entry() const { return folder() / kName; }

  void file(const fs::path& path, mode_t mode, const std::string& bytes = kBytes) const {
    // The file is created writable and gets its real mode through the descriptor. So bytes can be
    // written to a 0444 file, and the umask, which cuts the mode given to open but not that of
    // fchmod, has no effect.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    check(fd >= 0, "create " + path.string());
    const bool written = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    const bool moded = fchmod(fd, mode) == 0;
    ::close(fd);
    check(written && moded, "write " + path.string());
  }
  void mode(const fs::path& path, mode_t mode) const {
    check(chmod(path.c_str(), mode) == 0, "chmod " + path.string());
  }
  void link(const char* target) const {
    check(symlink(target, entry().c_str()) == 0, "symlink " + entry().string());
  }
  void subfolder() const {
    check(mkdir(entry().c_str(), 0755) == 0, "mkdir " + entry().string());
    mode(entry(), 0755);
  }
  void node(mode_t kind, dev_t device = 0) const {
    check(mknod(entry().c_str(), kind | 0666, device) == 0, "mknod " + entry().string());
    // Set again because mknod applies the umask: under 022, 0666 would end as 0644.
    mode(entry(), 0666);
  }
  // Only noted here. finish first gives every entry to the user, then applies these, so a
  // condition may name an owner before or after it makes the file.
  void owner(const fs::path& path, uid_t uid) { owners_.emplace_back(path, uid); }
  void flag(const fs::path& path, int flags) { flags_.emplace_back(path, flags); }
  // A tiny file system in place of the folder, its blocks or its inodes
  // used up after what the condition puts in it.
  enum Full { kNoFull, kBlocks, kInodes };
  void fullFileSystem(Full what) {
    const char* options = what == kBlocks ? "size=16k,mode=0755" : "nr_inodes=8,mode=0755";
    check(mount("tmpfs", folder().c_str(), "tmpfs", 0, options) == 0, "mount " + folder().string());
    // Noted as soon as the mount succeeds, since what follows may throw and TearDown must still
    // find it.
    mounts_.push_back(folder());
    full_ = what;
  }

  // The layout's last steps, once the condition has made its entries.
  void finish(uid_t user) {
    // Runs after the condition has placed its own file, which still needs room, and before the
    // owners and times are set, so that the fillers get them too.
    if (full_ != kNoFull) fill();
    // Listed once: a folder read after its times are set would take a new
    // access time.
    std::vector<fs::path> entries{copy_};
    for (const auto& entry : fs::recursive_directory_iterator(copy_)) entries.push_back(entry);
    for (const fs::path& path : entries) {
      // lchown changes a link itself. chown would follow it, and a link to nothing would fail.
      check(lchown(path.c_str(), user, user) == 0, "chown " + path.string());
    }
    for (const auto& [path, uid] : owners_) {
      check(lchown(path.c_str(), uid, uid) == 0, "chown " + path.string());
    }
    // Set after all entries are made, because each new entry moves the modification time of its
    // folder.
    const timespec times[2] = {kAccessed, kModified};
    for (const fs::path& path : entries) {
      check(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0,
            "utimensat " + path.string());
    }
    // Flags come last: an immutable file refuses a new owner and new times.
    for (const auto& [path, flags] : flags_) {
      const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
      check(fd >= 0, "open " + path.string());
      int now = 0;
      // The flags already set are read and kept, with the new ones added. The comma expression
      // runs only if that read succeeded.
      const bool set = ioctl(fd, FS_IOC_GETFLAGS, &now) == 0 &&
                       (now |= flags, ioctl(fd, FS_IOC_SETFLAGS, &now) == 0);
      ::close(fd);
      check(set, "chattr " + path.string());
      flagged_.push_back(path);
    }
  }

 private:
  // For inodes it creates empty files until open reports ENOSPC. For blocks one file is enough,
  // written until no more bytes go in. In both cases any other error means that the condition was
  // not reached.
  void fill() const {
    const std::string block(4096, 'f');
    for (int n = 0;; ++n) {
      const fs::path filler = folder() / ("filler" + std::to_string(n));
      const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0) {
        check(errno == ENOSPC && full_ == kInodes, "create " + filler.string());
        return;
      }
      if (full_ == kInodes) {
        ::close(fd);
        continue;
      }
      // A short write does not end the loop; only a write that fails or takes nothing does, so the
      // remaining space is used up as well.
      while (write(fd, block.data(), block.size()) > 0) {
      }
      const int error = errno;
      ::close(fd);
      // close may change errno, and check reports from it.
      errno = error;
      check(error == ENOSPC, "fill " + filler.string());
      return;
    }
  }

  fs::path copy_;
  std::vector<fs::path>& mounts_;
  std::vector<fs::path>& flagged_;
  std::vector<std::pair<fs::path, uid_t>> owners_;
  std::vector<std::pair<fs::path, int>> flags_;
  Full full_ = kNoFull;
};

// id becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. name is for messages. layOut is a plain function pointer, so its lambdas cannot
// capture.
struct Condition {
  const char* id;
  const char* name;
  void (*layOut)(Layout&);
  unsigned needs = kAnyone;
  // The null device itself is given for the log alone: no copy holds it.
  bool nullDevice = false;
};

// GoogleTest finds this by argument-dependent lookup and would otherwise print the struct as raw
// bytes.
void PrintTo(const Condition& condition, std::ostream* out) {
  *out << condition.name;
}

const Condition kConditions[] = {
    {"missing", "nothing", [](Layout&) {}},
    {"file", "a regular file", [](Layout& l) { l.file(l.entry(), 0644); }},
    {"read_only", "a read-only file (0444)", [](Layout& l) { l.file(l.entry(), 0444); }},
    {"write_only", "a write-only file (0200)", [](Layout& l) { l.file(l.entry(), 0200); }},
    {"folder", "a folder", [](Layout& l) { l.subfolder(); }},
    {"fifo", "a FIFO", [](Layout& l) { l.node(S_IFIFO); }},
    {"device", "a device node like /dev/zero", [](Layout& l) { l.node(S_IFCHR, makedev(1, 5)); },
     kRoot},
    {"link_to_device", "a link to /dev/zero", [](Layout& l) { l.link("/dev/zero"); }},
    {"link_to_null", "a link to /dev/null", [](Layout& l) { l.link("/dev/null"); }},
    {"null_device", "/dev/null itself", [](Layout&) {}, kAnyone, true},
    {"link_to_file", "a link to a file",
     [](Layout& l) {
       // The target is relative, so the link in each copy leads to the file beside it and never
       // into the other copy.
       l.file(l.folder() / "target", 0644, "target bytes\r\n");
       l.link("target");
     }},
    {"link_to_nothing", "a link to nothing", [](Layout& l) { l.link("nowhere"); }},
    {"sticky", "another user's file (0666) in a sticky folder (1777)",
     [](Layout& l) {
       // In a sticky folder anyone may add files, but only the owner of the file or of the folder
       // may delete or rename one. With the folder given to root and the file to 4242, uid 65534
       // can write the file but not remove it.
       l.mode(l.folder(), 01777);
       l.owner(l.folder(), 0);
       l.file(l.entry(), 0666);
       l.owner(l.entry(), kSomeoneElse);
     },
     kRoot},
    {"unwritable_folder", "a file in an unwritable folder (0555)",
     [](Layout& l) {
       // The file is made first, since a tester other than root could not create it once the
       // folder is 0555.
       l.file(l.entry(), 0644);
       l.mode(l.folder(), 0555);
     }},
    {"unwritable_folder_missing", "nothing in an unwritable folder (0555)",
     [](Layout& l) { l.mode(l.folder(), 0555); }},
    {"full", "a file on a full file system",
     [](Layout& l) {
       // The mount must come before the file, as it covers whatever the folder held.
       l.fullFileSystem(Layout::kBlocks);
       l.file(l.entry(), 0644);
     },
     kRoot | kMount},
    {"full_missing", "nothing on a full file system",
     [](Layout& l) { l.fullFileSystem(Layout::kBlocks); }, kRoot | kMount},
    {"no_inode", "a file on a file system with no inode left",
     [](Layout& l) {
       l.fullFileSystem(Layout::kInodes);
       l.file(l.entry(), 0644);
     },
     kRoot | kMount},
    {"no_inode_missing", "nothing on a file system with no inode left",
     [](Layout& l) { l.fullFileSystem(Layout::kInodes); }, kRoot | kMount},
    {"append_only", "an append-only file",
     [](Layout& l) {
       l.file(l.entry(), 0644);
       // The flag is only noted here and set at the end of finish, so the file can still get its
       // owner and times.
       l.flag(l.entry(), FS_APPEND_FL);
     },
     kRoot | kFlags},
    {"immutable", "an immutable file",
     [](Layout& l) {
       l.file(l.entry(), 0644);
       l.flag(l.entry(), FS_IMMUTABLE_FL);
     },
     kRoot | kFlags},
    {"append_only_folder", "a file in an append-only folder",
     [](Layout& l) {
       l.file(l.entry(), 0644);
       l.flag(l.folder(), FS_APPEND_FL);
     },
     kRoot | kFlags},
    {"append_only_folder_missing", "nothing in an append-only folder",
     [](Layout& l) { l.flag(l.folder(), FS_APPEND_FL); }, kRoot | kFlags},
    {"immutable_folder", "a file in an immutable folder",
     [](Layout& l) {
       l.file(l.entry(), 0644);
       l.flag(l.folder(), FS_IMMUTABLE_FL);
     },
     kRoot | kFlags},
    {"immutable_folder_missing", "nothing in an immutable folder",
     [](Layout& l) { l.flag(l.folder(), FS_IMMUTABLE_FL); }, kRoot | kFlags},
};

// The DOS names an operation is given, in capitals as a control file has
// them: the lower-case names on disk are found as a run finds them.
struct Paths {
  std::string folder = "NETMAIL\\";
  std::string name = "5.MSG";
  std::string path = "NETMAIL\\5.MSG";
};

// run takes the FileSystem interface, so the same lambda drives both the dry run and the disk.
struct Operation {
  const char* name;
  void (*run)(FileSystem&, const Paths&);
  bool log = false;  // the one the null device is given to
};

const Operation kOperations[] = {
    {"touch", [](FileSystem& files, const Paths& p) { files.touch(p.path); }},
    {"openForReading",
     [](FileSystem& files, const Paths& p) {
       const auto file = files.openForReading(p.path);
       file->readAt(0, 64);
       file->close();
     }},
    {"openForUpdate and writeAndClose",
     [](FileSystem& files, const Paths& p) {
       // Writing at the log's length appends. Were the two file systems to see different lengths,
       // this comparison would not show it, as only success or failure is held against each other.
       const auto log = files.openForUpdate(p.path, {});
       log->writeAndClose(log->length(), "entry\r\n");
     },
     true},
    {"createForWriting, write and close",
     [](FileSystem& files, const Paths& p) {
       const auto out = files.createForWriting(p.path);
       out->write("listing\r\n");
       out->close();
     }},
    {"remove", [](FileSystem& files, const Paths& p) { files.remove(p.path); }},
    {"replace", [](FileSystem& files, const Paths& p) { files.replace(p.path, "new bytes\r\n"); }},
    {"folderAt and touchAndOpen (remove when empty)",
     [](FileSystem& files, const Paths& p) {
       const auto folder = files.folderAt(p.folder);
       Folder::Entry entry = folder->touchAndOpen(p.name);
       // The length is taken and the file closed before the remove. A missing message opens empty
       // and is deleted again, while one with bytes stays.
       const bool empty = entry.file->length() == 0;
       entry.file->close();
       if (empty) folder->remove(entry.name);
     }},
    {"lockFolders",
     [](FileSystem& files, const Paths& p) { auto locks = files.lockFolders(p.path, ".", {}); }},
};

struct Outcome {
  enum Kind { Succeeded, Failed, Broke } kind = Succeeded;  // Broke: no Failure was thrown
  std::string what;
};

std::string shown(const Outcome& outcome) {
  switch (outcome.kind) {
    case Outcome::Succeeded:
      return "succeeded";
    case Outcome::Failed:
      return "failed (" + outcome.what + ")";
    case Outcome::Broke:
      return "threw what is not a Failure (" + outcome.what + ")";
  }
  return {};
}

// Turns whatever an operation throws into a value that can be compared. Failure is caught first,
// so Broke is left for other exceptions, which the table never accepts.
Outcome attempt(const Operation& operation, FileSystem& files, const Paths& paths) {
  try {
    operation.run(files, paths);
    return {};
  } catch (const Failure& failure) {
    return {Outcome::Failed, failure.what()};
  } catch (const std::exception& other) {
    return {Outcome::Broke, other.what()};
  } catch (...) {
    return {Outcome::Broke, "an unknown exception"};
  }
}

// One operation on one condition: the two copies, and the dry one as it was.
struct Case {
  // Points into kOperations, which lasts as long as the program.
  const Operation* operation;
  fs::path disk, dry;
  std::map<std::string, std::string> before;
};

// Each file system is rooted at its own copy, so neither run can meet what the other did. The pair
// holds the disk's outcome first and the dry run's second, and the callers store them in that
// order.
std::pair<Outcome, Outcome> runCase(const Case& c, const Paths& paths) {
  DryRunFileSystem dry(c.dry.string());
  DiskFileSystem disk(c.disk.string());
  Outcome foreseen = attempt(*c.operation, dry, paths);
  return {attempt(*c.operation, disk, paths), std::move(foreseen)};
}

// Each entry under a folder as lstat and its bytes show it. An access time
// counts only where a reader can keep it: not on a link, which every lookup
// through it stamps, and for a user other than root only on what it owns,
// as no one else may open without stamping one.
void describe(const fs::path& path, const std::string& name, uid_t user,
              std::map<std::string, std::string>& entries) {
  struct stat st {};
  check(lstat(path.c_str(), &st) == 0, "lstat " + path.string());
  std::ostringstream text;
  // The change time gives away even an edit that was undone, such as a mode set and restored,
  // because a program cannot set it back as it can the other two times.
  text << "mode " << std::oct << st.st_mode << std::dec << ", owner " << st.st_uid << ":"
       << st.st_gid << ", size " << st.st_size << ", modified " << st.st_mtim.tv_sec << "."
       << st.st_mtim.tv_nsec << ", changed " << st.st_ctim.tv_sec << "." << st.st_ctim.tv_nsec;
  if (!S_ISLNK(st.st_mode) && (user == 0 || st.st_uid == user)) {
    text << ", accessed " << st.st_atim.tv_sec << "." << st.st_atim.tv_nsec;
  }
  if (S_ISLNK(st.st_mode)) {
    // readlink writes no terminating zero. The array starts zeroed and one byte is held back, so
    // the target ends properly.
    char target[256] = {};
    check(readlink(path.c_str(), target, sizeof target - 1) >= 0, "readlink " + path.string());
    text << ", to " << target;
  }
  const bool folder = S_ISDIR(st.st_mode);
  if (S_ISREG(st.st_mode) || folder) {
    // O_NOATIME keeps the snapshot from moving the access times it compares. Linux grants it only
    // to the file's owner or a privileged process.
    const int fd =
        open(path.c_str(), O_RDONLY | O_NOATIME | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    // Only a tester other than root meets a file it may not read (0200).
    check(fd >= 0 || (errno == EACCES && !folder), "open " + path.string());
    if (fd < 0) {
      text << ", unreadable";
    } else if (folder) {
      // fdopendir takes over the descriptor, so closedir closes it. The names are gathered first,
      // and no folder stays open while its entries are described.
      DIR* dir = fdopendir(fd);
      std::vector<std::string> names;
      while (const dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
          names.emplace_back(e->d_name);
      }
      closedir(dir);
      for (const std::string& inner : names)
        describe(path / inner, name + "/" + inner, user, entries);
    } else {
      std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
      const bool read = pread(fd, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size());
      ::close(fd);
      check(read, "read " + path.string());
      text << ", bytes \"";
      for (const char c : bytes)
        text << (c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c));
      text << "\"";
    }
  }
  // The key is the path relative to the copy, starting at ".", so that two snapshots can be
  // matched entry by entry.
  entries[name] = text.str();
}

std::map<std::string, std::string> snapshot(const fs::path& copy, uid_t user) {
  std::map<std::string, std::string> entries;
  describe(copy, ".", user, entries);
  return entries;
}

// Returns an empty string when both snapshots agree. The first loop finds entries that are gone or
// differ, the second those that are new.
std::string changesBetween(const std::map<std::string, std::string>& before,
                           const std::map<std::string, std::string>& after) {
  std::string changes;
  for (const auto& [name, was] : before) {
    const auto it = after.find(name);
    if (it == after.end()) {
      changes += "\n  " + name + " is gone";
    } else if (it->second != was) {
      changes += "\n  " + name + " was {" + was + "}, is {" + it->second + "}";
    }
  }
  for (const auto& [name, is] : after) {
    if (!before.contains(name)) changes += "\n  " + name + " is new {" + is + "}";
  }
  return changes;
}

// The outcomes as a line each, for the pipe from the unprivileged child.
std::string encoded(const Outcome& outcome) {
  std::string what = outcome.what;
  // A newline ends each outcome, so one inside a message becomes a space. A failure with the text
  // "no such file" travels as "1no such file".
  for (char& c : what) c = c == '\n' ? ' ' : c;
  return std::to_string(int(outcome.kind)) + what + "\n";
}

// The first character of a line is the kind and the rest the message: "0" is a success without
// text. A report cut short yields fewer outcomes, which the test's count check catches.
std::vector<Outcome> decoded(const std::string& text) {
  std::vector<Outcome> outcomes;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    outcomes.push_back({Outcome::Kind(line[0] - '0'), line.substr(1)});
  }
  return outcomes;
}

// The child's exit status for a folder it cannot reach. It differs from 0 for a finished report
// and 2 for a failed step, so the parent can skip the test instead of failing it.
constexpr int kUnreachable = 3;

class DryRunAgreesWithDisk : public ::testing::TestWithParam<std::tuple<Condition, bool>> {
 protected:
  void SetUp() override {
    // Under /tmp and open to all: the unprivileged user must reach it.
    char name[] = "/tmp/morvel-dry-XXXXXX";
    // mkdtemp fills in the name in place and creates the folder with mode 0700, hence the chmod
    // below.
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
    ASSERT_EQ(chmod(name, 0755), 0);
  }

  void TearDown() override {
    // Flags go first, since an append-only or immutable entry could not be deleted.
    for (const fs::path& path : flagged_) {
      const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) continue;
      int flags = 0;
      if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~(FS_APPEND_FL | FS_IMMUTABLE_FL);
        ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      ::close(fd);
    }
    // Undone in reverse order of mounting, and detached even if something still uses them.
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) umount2(it->c_str(), MNT_DETACH);
    // A tester other than root may not empty its own unwritable folders.
    std::error_code ignored;
    // The iterator enters a folder only when it is incremented, so the chmod comes in time to let
    // it in. is_directory follows links, so they are left out to keep the chmod off whatever they
    // lead to.
    for (auto it = fs::recursive_directory_iterator(folder_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
        chmod(it->path().c_str(), 0755);
      }
    }
    fs::remove_all(folder_, ignored);
  }

  // Why the test's folder cannot have append-only or immutable files;
  // empty when it can.
  std::string flagsRefused() const {
    // Tries the append-only flag on a file of its own and clears it again, as unlink would
    // otherwise be refused.
    const fs::path probe = folder_ / "probe-flags";
    const int fd = open(probe.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    int flags = 0;
    const bool kept = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                      (flags |= FS_APPEND_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    // Saved at once, before ioctl, close or unlink can replace the reason that the message gives.
    const int error = errno;
    if (kept) {
      flags &= ~FS_APPEND_FL;
      ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    if (fd >= 0) ::close(fd);
    unlink(probe.c_str());
    if (kept) return {};
    return "the file system under /tmp keeps no append-only or immutable flags (" +
           std::string(std::strerror(error)) + ")";
  }

  // Why this tester cannot lay out a condition; empty when it can.
  std::string unmet(unsigned needs) {
    // Root is checked before anything is tried. The mount and flag needs are then tested by doing
    // them once, as even root may be refused, for example in a container.
    if ((needs & kRoot) && geteuid() != 0) return "needs root (mknod, chown, mount, chattr)";
    if (needs & kMount) {
      const fs::path probe = folder_ / "probe-mount";
      fs::create_directory(probe);
      if (mount("tmpfs", probe.c_str(), "tmpfs", 0, "size=16k") != 0) {
        return std::string("mounting a tmpfs is refused here: ") + std::strerror(errno);
      }
      umount2(probe.c_str(), MNT_DETACH);
    }
    if (needs & kFlags) {
      if (std::string why = flagsRefused(); !why.empty()) return why;
    }
    return {};
  }

  // Called once for each copy with the same condition, so both start alike. The condition makes
  // its entries as the tester, and finish then hands them to the user.
  fs::path layOut(const Condition& condition, const fs::path& copy, uid_t user) {
    fs::create_directories(copy / kFolder);
    Layout layout(copy, mounts_, flagged_);
    condition.layOut(layout);
    layout.finish(user);
    return copy;
  }

  // Runs the cases as uid 65534 in a child; nothing when it cannot reach them.
  std::vector<Outcome> runAsNobody(const std::vector<Case>& cases, const Paths& paths,
                                   bool& unreachable) {
    int pipe[2];
    // Without a pipe the empty list fails the count check in the test.
    if (pipe2(pipe, O_CLOEXEC) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
      ::close(pipe[0]);
      // The order matters: groups, then gid, then uid, because once the uid is given up the
      // process may no longer change its groups. Real, effective and saved ids are all set, so
      // that root cannot be taken back.
      if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
          setresuid(kNobody, kNobody, kNobody) != 0) {
        _exit(2);
      }
      // As a process started by that user would be.
      prctl(PR_SET_DUMPABLE, 1);
      // access checks with the real uid, which is 65534 by now, and needs search permission on the
      // folders above as well.
      if (access(folder_.c_str(), X_OK) != 0) _exit(kUnreachable);
      std::string report;
      for (const Case& c : cases) {
        const auto [disk, dry] = runCase(c, paths);
        report += encoded(disk) + encoded(dry);
      }
      // A pipe may take only part of the report at a time, so the loop continues from what has
      // been written.
      for (std::size_t done = 0; done < report.size();) {
        const ssize_t n = write(pipe[1], report.data() + done, report.size() - done);
        if (n <= 0) _exit(2);
        done += std::size_t(n);
      }
      // Leaves without running destructors or exit handlers, so the child neither tears down the
      // fixture nor goes on with the parent's tests.
      _exit(0);
    }
    ::close(pipe[1]);
    // The parent has closed its write end, or read would never see the end. It reads everything
    // before it waits: a child blocked on a full pipe would never exit.
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = read(pipe[0], buffer, sizeof buffer)) > 0;)
      report.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    unreachable = WIFEXITED(status) && WEXITSTATUS(status) == kUnreachable;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return one.
    EXPECT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || unreachable))
        << "the child as uid 65534 ended with status " << status;
    return decoded(report);
  }

  fs::path folder_;
  std::vector<fs::path> mounts_;
  std::vector<fs::path> flagged_;
};

TEST_P(DryRunAgreesWithDisk, EachOperation) {
  const auto& [condition, nobody] = GetParam();
  if (nobody && geteuid() != 0) GTEST_SKIP() << "only root can run the table as uid 65534";
  if (const std::string why = unmet(condition.needs); !why.empty()) GTEST_SKIP() << why;
  const uid_t user = nobody ? kNobody : geteuid();
  Paths paths;
  // Both file systems are given the one real device, as the copies do not contain it. The loop
  // below therefore runs only the log operation.
  if (condition.nullDevice) paths.path = "\\dev\\null";

  std::vector<Case> cases;
  for (const Operation& operation : kOperations) {
    if (condition.nullDevice && !operation.log) continue;
    // Every operation gets a fresh pair of copies, since the disk run changes its own. The folders
    // are numbered by the cases kept, so a skipped operation leaves no gap.
    const fs::path base = folder_ / std::to_string(cases.size());
    Case c{&operation,
           layOut(condition, base / "disk", user),
           layOut(condition, base / "dry", user),
           {}};
    // Taken after the layout is finished and before anything runs, so that every later difference
    // comes from the run.
    c.before = snapshot(c.dry, user);
    cases.push_back(std::move(c));
  }

  std::vector<Outcome> outcomes;
  if (nobody) {
    bool unreachable = false;
    outcomes = runAsNobody(cases, paths, unreachable);
    if (unreachable) GTEST_SKIP() << "uid 65534 cannot reach " << folder_;
  } else {
    for (const Case& c : cases) {
      auto [disk, dry] = runCase(c, paths);
      outcomes.push_back(std::move(disk));
      outcomes.push_back(std::move(dry));
    }
  }
  // Must stop the test, as the loop below reads outcomes 2 * i and 2 * i + 1. Eight operations
  // give 16 outcomes, and the null device gives 2.
  ASSERT_EQ(outcomes.size(), 2 * cases.size());

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Outcome& disk = outcomes[2 * i];
    const Outcome& dry = outcomes[2 * i + 1];
    const std::string row = std::string(cases[i].operation->name) + " on " + condition.name +
                            " as uid " + std::to_string(user);
    // Only the kinds are compared, so the messages may differ. Two runs that both broke do not
    // count as agreement.
    EXPECT_TRUE(disk.kind != Outcome::Broke && dry.kind == disk.kind)
        << row << ": on disk it " << shown(disk) << ", the dry run " << shown(dry);
    // Only the dry copy is examined. The disk copy is meant to change.
    const std::string changes = changesBetween(cases[i].before, snapshot(cases[i].dry, user));
    EXPECT_TRUE(changes.empty()) << row << ": the dry run changed its copy:" << changes;
  }
}

INSTANTIATE_TEST_SUITE_P(Conditions, DryRunAgreesWithDisk,
                         ::testing::Combine(::testing::ValuesIn(kConditions), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<Condition, bool>>& test) {
                           // Each condition runs twice, so "missing" gives missing_as_tester and
                           // missing_as_nobody.
                           return std::string(std::get<0>(test.param).id) +
                                  (std::get<1>(test.param) ? "_as_nobody" : "_as_tester");
                         });

}  // namespace
}  // namespace morvel::testing
