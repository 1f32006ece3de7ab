#pragma once

#include <cstdint>
#include <string>

namespace morvel {

class FileSystem;

// What a dry run asks of the system: what stands at a host path as a run's
// own opens would find it, and whether each change that a run makes would be
// allowed, asked without making it. Each "ask" returns when the system would
// allow the change and otherwise throws the Failure the run would meet, with
// the system's own reason. Each system answers in a file of its own.

// What stands at a host path as a run's opens find it: a link is followed,
// and a lookup error other than "no such entry" is a Failure.
struct FoundEntry {
  enum Kind { Nothing, LinkToNothing, File, NullDevice, Folder, Other } kind = Nothing;
  std::uint64_t size = 0;
};
FoundEntry findEntry(const std::string& hostPath);

// Where a folder's entry of this name is, as a run's walk reaches it: the
// exact name, or one in another letter case where the system tells case.
std::string entryPath(FileSystem& files, const std::string& hostFolder, const std::string& name);

// A new, empty file at a path where nothing stands.
void askCreate(const std::string& hostPath);

enum class WriteAccess { Append, ReadWrite };
// An open with write access of the regular file or device at `hostPath`:
// to append (the touch), or to read and write at offsets (the log).
void askOpenForWriting(const std::string& hostPath, WriteAccess access);

// Deleting the entry at `hostPath` itself (a link, not what it names).
// `made`: this run made it, so it has no flags and is this user's.
void askRemove(const std::string& hostPath, bool made);

// A file of `size` bytes made beside `hostPath` and renamed over it (or to
// it, where nothing stands there).
void askReplace(const std::string& hostPath, std::uint64_t size);

// Room on the file system for a file at `hostPath` to go from `oldSize` to
// `newSize` bytes, as the file system counts its blocks now.
void askRoom(const std::string& hostPath, std::uint64_t oldSize, std::uint64_t newSize);

// A file that may take an open for writing yet refuse the bytes (a kernel
// file under /proc): what no question asked beforehand can tell.
bool mayRefuseWrites(const std::string& hostPath);

// The lock of a folder as a run would take it, asked without waiting: the
// folder is opened as the run opens it, and fails as that open fails.
enum class LockState { NoFolder, Free, HeldElsewhere };
LockState folderLockState(const std::string& hostFolder);
// The lock of a file a run would lock (the log), asked without waiting;
// Free where it cannot be asked.
LockState fileLockState(const std::string& hostPath);

// Who holds the lock on a file or folder, as the system tells it (the
// process, its program and its user); empty where it does not tell.
std::string lockHolder(const std::string& hostPath);

// Opens a folder as the walk does, and fails as that open fails.
void askOpenFolder(const std::string& hostFolder);

}  // namespace morvel
