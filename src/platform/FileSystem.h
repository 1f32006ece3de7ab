#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "dos/FolderIndex.h"
#include "platform/EntryState.h"
#include "platform/Files.h"
#include "platform/Folder.h"
#include "platform/Lock.h"

namespace morvel {

// The file operations of the program, on DOS paths: the mapping of a path
// onto the host, shared by every file system, and the operations that open
// and change files, which the disk carries out and a dry run only foresees.
// Each path is mapped onto the Linux file system: drive letter dropped,
// either separator, relative to the current folder, and names found ignoring
// letter case where no entry has the exact name. On Windows a path is used as
// written, drive letter too, and the file system ignores case itself. Only a
// regular file is ever opened (the log may also be the null device), no open
// blocks, and only "no such entry" means absent. Every failure is a Failure.
class FileSystem {
 public:
  explicit FileSystem(std::string currentFolder);
  virtual ~FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;

  const std::string& currentFolder() const { return currentFolder_; }

  // The path on the host system (Linux or Windows) that a DOS path names.
  std::string hostPath(std::string_view dosPath);
  // The host path of the folder where a missing file at a DOS path would be
  // made; the current folder for a bare name.
  std::string hostFolderOf(std::string_view dosPath);

  // What stands at a DOS path, and at the folder it is in, looked at without
  // opening or changing anything.
  EntryState state(std::string_view dosPath);
  EntryState folderState(std::string_view dosPath);
  // Reads a regular file without a trace, as entry states are looked at.
  std::unique_ptr<InputFile> openUntouched(std::string_view dosPath);

  // Opens for appending with write access and closes again; creates a
  // missing file. Never writes a byte, nor creates a file behind a link.
  virtual void touch(std::string_view dosPath) = 0;
  virtual std::unique_ptr<InputFile> openForReading(std::string_view dosPath) = 0;
  // Opens for reading and writing, creating a missing file, and holds an
  // exclusive lock on it until it is closed.
  virtual std::unique_ptr<UpdateFile> openForUpdate(std::string_view dosPath,
                                                    const LockWait& wait) = 0;
  // Creates a new file for writing, never through a symbolic link; a file
  // found there is a failure.
  virtual std::unique_ptr<OutputFile> createForWriting(std::string_view dosPath) = 0;
  virtual void remove(std::string_view dosPath) = 0;
  // Puts `bytes` in place of the file in one step: written in full to a new
  // file beside it, flushed, given the old permission bits, renamed over it.
  // On any failure the old file stays as it was and the new one is removed.
  virtual void replace(std::string_view dosPath, std::string_view bytes) = 0;
  // Removes what replace left in the folder when a run was killed half way,
  // as the last pass over the folder saw it (the listing's, where it made one).
  // Only safe while holding the folder's lock.
  virtual void removeLeftoverTemporaries(std::string_view dosFolder) = 0;

  // Exclusive locks on two folders, taken in the one order that every run
  // keeps, so that no two runs wait for each other. The second is not held
  // when both are the same folder; neither is for a folder that is not there.
  virtual std::pair<Lock, Lock> lockFolders(std::string_view first, std::string_view second,
                                            const LockWait& wait) = 0;

  // The folder at a DOS path, opened once for the walk.
  virtual std::unique_ptr<Folder> folderAt(std::string_view dosFolder) = 0;

  // A pass over a folder that is about to be made (the listing's) fills its
  // index, so that no lookup needs a pass of its own.
  FolderIndex& freshIndex(const std::string& hostFolder);
  // Another program may have changed folders: read them afresh when needed.
  void forgetFolders() { folders_.clear(); }

  // The lookups that a folder's entries are found by.
  // The name in `hostFolder` that differs from `name` only in letter case,
  // the first in byte order that is there now; nothing when none is.
  std::optional<std::string> otherCase(const std::string& hostFolder, std::string_view name);
  FolderIndex& completeIndex(const std::string& hostFolder);

 protected:
  // Whether an entry stands at a host path, as this file system sees it (a
  // dry run sees its own changes); a lookup error but absence is a Failure.
  virtual bool isThere(const std::string& hostPath);
  // On a file system that ignores case itself (FAT, many shares) a message's
  // name is found in any spelling: the spelling the folder lists instead,
  // so that a file put in its place keeps the name it has on disk.
  std::optional<std::string> spellingOnDisk(const std::string& hostFolder, std::string_view name);
  // A file this program made and keeps (the walk's probes are not such):
  // a name of another case than the one it was made by finds it too.
  void noteMade(const std::string& hostPath);

 private:
  std::string currentFolder_;
  std::unordered_map<std::string, FolderIndex> folders_;
};

// Opens a file for appending and closes it at once: creates a missing file,
// leaves an existing one as it was, and fails where write access is refused.
inline void touchFile(FileSystem& files, std::string_view dosPath) {
  files.touch(dosPath);
}

}  // namespace morvel
