#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Files.h"

namespace morvel {

// What stands at a path of this system, looked at without opening or changing
// it. A symbolic link is followed and noted.
struct EntryState {
  enum Kind { Missing, File, Folder, Other } kind = Missing;
  bool link = false;
  std::uint64_t size = 0;
  bool writable = false;  // for this process, as an open for writing would find
  bool readable = false;
  bool nullDevice = false;
  // Linux's append-only or immutable flag (never set on Windows): no rename
  // may replace it and no open may write it but to append.
  bool appendOnlyOrImmutable = false;
  // This process may delete it or rename over it in its folder: the folder
  // can be written, and a sticky one's entry is this user's (or root runs).
  bool removable = false;
  // A folder that other users can write: group or others may, no sticky bit.
  bool othersMayWrite = false;
  // Nanoseconds since the epoch; `changed` is the status change where the
  // system keeps one, else the creation.
  std::int64_t modified = 0, accessed = 0, changed = 0;
};
// A lookup error other than "no such entry" is a Failure.
EntryState entryState(const std::string& hostPath);

// Opens a regular file for reading and leaves no trace: its access time stays
// where the system allows it, and a device or a pipe is refused, not waited on.
std::unique_ptr<InputFile> openUntouched(const std::string& hostPath);

}  // namespace morvel
