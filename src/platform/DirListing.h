#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"
#include "text/ByteSink.h"

namespace morvel {

// What the DOS interpreter's DIR writes without switches, for the files of
// `folder` (a DOS path ending in a separator) that match `pattern` ("*.EXT"
// or "*.*"). Names that do not fit 8.3 are left out, as DOS would never see
// them; the rest are shown in upper case, in the folder's own order.
void listFolder(FileSystem& files, std::string_view folder, std::string_view pattern,
                ByteSink& listing);

// What the listing shows of a file.
struct ListedFile {
  unsigned long long size = 0;
  std::tm written{};  // local time
};

// One entry of a folder as the listing meets it, its file looked up only
// when its name is wanted.
class ListedEntry {
 public:
  virtual std::string_view name() const = 0;
  // Nothing for what is no regular file, or went since the folder was read.
  virtual std::optional<ListedFile> file() const = 0;

 protected:
  ~ListedEntry() = default;
};

// Each system's: every entry of `hostFolder` in the folder's own order;
// none for a folder that is not there. Any other failure to read it is a
// Failure.
void forEachEntry(FileSystem& files, const std::string& hostFolder,
                  const std::function<void(const ListedEntry&)>& each);
// What the folder's file system has free for this user; 0 where it does not say.
unsigned long long freeBytes(const std::string& hostFolder);

// The listing into the file `target`.
void writeDirListing(FileSystem& files, std::string_view folder, std::string_view pattern,
                     std::string_view target);

// The listing as a text, for a reader that must not write a file.
std::string dirListing(FileSystem& files, std::string_view folder, std::string_view pattern);

}  // namespace morvel
