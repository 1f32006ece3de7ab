#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/Files.h"

namespace morvel {

// How the file system side opens host paths: nothing but a regular file (or,
// where asked for, the null device) is ever opened, no open can block, and
// only "no such entry" counts as absent. Every other error is a Failure.

enum class EntryKind { Absent, DanglingLink, RegularFile, NullDevice, Other };

// An entry looked at without opening it; a link is followed to what it names.
struct Entry {
  EntryKind kind = EntryKind::Absent;
  bool link = false;
  FileHandle handle;  // names what was looked at, opens nothing
  dev_t device = 0;
  ino_t inode = 0;
};

Entry lookAt(const std::string& hostPath);

// Opens the very file that `entry` looked at, whatever its name names by now.
FileHandle reopen(const Entry& entry, int flags, const std::string& hostPath);

// Creates a file that is not there yet, never through a link; nothing when
// something is there by now.
std::optional<FileHandle> createNew(const std::string& hostPath, int flags);

// Opens a regular file for reading, without blocking on anything else.
FileHandle openRegularForReading(const std::string& hostPath);

struct FolderStreamCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using FolderStream = std::unique_ptr<DIR, FolderStreamCloser>;

// A folder opened to read its names, its access time left where the system
// allows it (a reader that must leave no trace reads through this too);
// null, with errno set, when it cannot be opened.
FolderStream openFolderStream(const std::string& hostFolder);

// Whether the name still names the file open on `handle`; false when absent.
bool stillNames(const std::string& hostPath, const FileHandle& handle);
// Deletes the entry at `hostPath` when it is the open file, and only then;
// quietly, for a Failure already on its way.
void removeIfStillNamed(const std::string& hostPath, NativeFile file) noexcept;

}  // namespace morvel
