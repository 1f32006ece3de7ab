#include "platform/DryRunSystem.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "dos/TemporaryName.h"
#include "platform/FileSystem.h"
#include "platform/SafeOpen_posix.h"
#include "platform/SystemError.h"

namespace morvel {
namespace {

// The kernel's own files: they open as files do, and may take no byte.
// Magic numbers are 32 bits wide, whatever the width of f_type here.
constexpr std::uint32_t kKernelFileSystems[] = {
    0x9fa0,      // proc
    0x62656572,  // sysfs
    0x64626720,  // debugfs
    0x74726163,  // tracefs
    0x73636673,  // securityfs
    0x27e0eb,    // cgroup
    0x63677270,  // cgroup2
    0xde5e81e4,  // efivarfs
    0x62656570,  // configfs
};

[[noreturn]] void refuse(int error, const std::string& what) {
  errno = error;
  failWithSystemError(what);
}

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The append-only and immutable flags, read without opening the entry, as a
// non-owner may not open it; none where the file system keeps none.
struct Flags {
  bool appendOnly = false;
  bool immutable = false;
};
Flags flagsOf(const std::string& path, bool followLink) {
  struct statx sx {};
  const int how = AT_STATX_SYNC_AS_STAT | (followLink ? 0 : AT_SYMLINK_NOFOLLOW);
  if (statx(AT_FDCWD, path.c_str(), how, STATX_BASIC_STATS, &sx) != 0) return {};
  return {(sx.stx_attributes_mask & STATX_ATTR_APPEND) && (sx.stx_attributes & STATX_ATTR_APPEND),
          (sx.stx_attributes_mask & STATX_ATTR_IMMUTABLE) &&
              (sx.stx_attributes & STATX_ATTR_IMMUTABLE)};
}

// Write and search access to a folder, for making or removing an entry in
// it: refused where the modes say so, the folder is immutable, or its file
// system is mounted read-only.
void askFolderChange(const std::string& folder, const std::string& what) {
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) refuse(errno, what);
}

// What a delete or a rename over an entry meets, besides the folder's modes.
void askEntryGoes(const std::string& path, bool made, const std::string& what) {
  const std::string folder = folderOf(path);
  askFolderChange(folder, what);
  const Flags folderFlags = flagsOf(folder, true);
  if (folderFlags.appendOnly || folderFlags.immutable) refuse(EPERM, what);
  if (made) return;
  struct stat own {};
  if (lstat(path.c_str(), &own) != 0) refuse(errno, what);
  // Neither a delete nor a rename of a file takes a folder's place.
  if (S_ISDIR(own.st_mode)) refuse(EISDIR, what);
  const Flags flags = flagsOf(path, false);
  if (flags.appendOnly || flags.immutable) refuse(EPERM, what);
  // A sticky folder keeps another user's entry from anyone but its owner,
  // the folder's owner and root.
  struct stat in {};
  if (stat(folder.c_str(), &in) != 0) refuse(errno, what);
  const uid_t me = geteuid();
  if ((in.st_mode & S_ISVTX) && me != 0 && own.st_uid != me && in.st_uid != me) refuse(EPERM, what);
}

}  // namespace

FoundEntry findEntry(const std::string& hostPath) {
  const Entry entry = lookAt(hostPath);
  FoundEntry found;
  switch (entry.kind) {
    case EntryKind::Absent:
      return found;
    case EntryKind::DanglingLink:
      found.kind = FoundEntry::LinkToNothing;
      return found;
    case EntryKind::NullDevice:
      found.kind = FoundEntry::NullDevice;
      return found;
    case EntryKind::RegularFile:
    case EntryKind::Other:
      break;
  }
  struct stat st {};
  if (fstat(entry.handle.fd(), &st) != 0) failWithSystemError("fstat " + hostPath);
  found.kind = S_ISREG(st.st_mode)   ? FoundEntry::File
               : S_ISDIR(st.st_mode) ? FoundEntry::Folder
                                     : FoundEntry::Other;
  found.size = static_cast<std::uint64_t>(st.st_size);
  return found;
}

std::string entryPath(FileSystem& files, const std::string& hostFolder, const std::string& name) {
  std::string exact = (hostFolder == "/" ? "" : hostFolder) + "/" + name;
  struct stat st {};
  if (lstat(exact.c_str(), &st) == 0) return exact;
  if (errno != ENOENT) failWithSystemError("look up " + exact);
  const auto other = files.otherCase(hostFolder, name);
  return other ? (hostFolder == "/" ? "" : hostFolder) + "/" + *other : exact;
}

void askCreate(const std::string& hostPath) {
  const std::string folder = folderOf(hostPath);
  askFolderChange(folder, "create " + hostPath);
  // A new file takes an inode even when empty; where none is counted
  // (f_files 0) the file system makes them as needed.
  struct statvfs fs {};
  if (statvfs(folder.c_str(), &fs) == 0 && fs.f_files != 0 && fs.f_ffree == 0) {
    refuse(ENOSPC, "create " + hostPath);
  }
}

void askOpenForWriting(const std::string& hostPath, WriteAccess access) {
  const int mode = access == WriteAccess::ReadWrite ? R_OK | W_OK : W_OK;
  // Immutable files and read-only mounts answer here too.
  if (faccessat(AT_FDCWD, hostPath.c_str(), mode, AT_EACCESS) != 0) {
    refuse(errno, "open " + hostPath);
  }
  // An append-only file takes an open to append, and no other open for writing.
  if (access == WriteAccess::ReadWrite && flagsOf(hostPath, true).appendOnly) {
    refuse(EPERM, "open " + hostPath);
  }
}

void askRemove(const std::string& hostPath, bool made) {
  askEntryGoes(hostPath, made, "delete " + hostPath);
}

void askReplace(const std::string& hostPath, std::uint64_t size) {
  const std::string folder = folderOf(hostPath);
  const std::string beside = folder + "/" + newTemporaryName();
  askCreate(beside);
  askRoom(beside, 0, size);
  // The rename takes the new file's own name away, as a delete would: an
  // append-only folder allows the file to be made, and not that.
  const Flags folderFlags = flagsOf(folder, true);
  if (folderFlags.appendOnly || folderFlags.immutable) refuse(EPERM, "rename");
  struct stat st {};
  if (lstat(hostPath.c_str(), &st) == 0) {
    askEntryGoes(hostPath, false, "rename");
  } else if (errno != ENOENT) {
    failWithSystemError("stat " + hostPath);
  }
}

void askRoom(const std::string& hostPath, std::uint64_t oldSize, std::uint64_t newSize) {
  if (newSize <= oldSize) return;
  struct statvfs fs {};
  if (statvfs(folderOf(hostPath).c_str(), &fs) != 0 || fs.f_bsize == 0) return;
  const std::uint64_t block = fs.f_bsize;
  const std::uint64_t needed = (newSize + block - 1) / block - (oldSize + block - 1) / block;
  // Root may use the blocks kept back for it.
  const std::uint64_t free = geteuid() == 0 ? fs.f_bfree : fs.f_bavail;
  if (needed > free * (fs.f_frsize == 0 ? block : fs.f_frsize) / block) {
    refuse(ENOSPC, "write " + hostPath);
  }
}

bool mayRefuseWrites(const std::string& hostPath) {
  struct statfs fs {};
  if (statfs(hostPath.c_str(), &fs) != 0) return false;
  return std::ranges::any_of(kKernelFileSystems, [&](std::uint32_t type) {
    return static_cast<std::uint32_t>(fs.f_type) == type;
  });
}

LockState folderLockState(const std::string& hostFolder) {
  const int fd = open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return LockState::NoFolder;
    failWithSystemError("open folder " + hostFolder);
  }
  const FileHandle folder(fd);
  // Shared: runs hold theirs exclusively, and two checks leave each other be.
  if (flock(fd, LOCK_SH | LOCK_NB) == 0) return LockState::Free;
  return errno == EWOULDBLOCK ? LockState::HeldElsewhere : LockState::Free;
}

LockState fileLockState(const std::string& hostPath) {
  int fd = open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOATIME);
  if (fd < 0 && errno == EPERM) fd = open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return LockState::Free;
  const FileHandle file(fd);
  if (flock(fd, LOCK_SH | LOCK_NB) == 0) return LockState::Free;
  return errno == EWOULDBLOCK ? LockState::HeldElsewhere : LockState::Free;
}

// /proc/locks names the process that holds a flock on a file, by device
// and inode: "1: FLOCK  ADVISORY  WRITE 4242 08:01:1234 0 EOF".
std::string lockHolder(const std::string& hostPath) {
  struct stat st {};
  if (stat(hostPath.c_str(), &st) != 0) return {};
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream words(line);
    std::string number, kind, mode, access, pid, where;
    words >> number >> kind >> mode >> access >> pid >> where;
    if (kind != "FLOCK") continue;  // "->" marks a waiter
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    if (std::sscanf(where.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
    if (makedev(major, minor) != st.st_dev || inode != st.st_ino) continue;
    std::string holder = "process " + pid;
    std::ifstream comm("/proc/" + pid + "/comm");
    std::string program;
    if (std::getline(comm, program) && !program.empty()) holder += ", " + program;
    struct stat process {};
    if (stat(("/proc/" + pid).c_str(), &process) == 0) {
      const struct passwd* user = getpwuid(process.st_uid);
      holder += ", user " + (user ? std::string(user->pw_name) : std::to_string(process.st_uid));
    }
    return holder;
  }
  return {};
}

void askOpenFolder(const std::string& hostFolder) {
  const int fd = open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) failWithSystemError("open folder " + hostFolder);
  ::close(fd);
}

}  // namespace morvel
