#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Files.h"

namespace morvel {

class FileSystem;

// A folder resolved and opened once, whose entries are then reached through
// it by name, whatever happens to the path above it. Names ignore letter case
// as paths do.
class Folder {
 public:
  // An entry opened by `touchAndOpen`, under the name it has on disk.
  struct Entry {
    std::string name;
    std::unique_ptr<InputFile> file;
  };

  virtual ~Folder() = default;

  // Touches the entry as the walk does (opens it for appending and closes
  // it: creates a missing one; fails where writing is refused, on anything
  // but a regular file, and never creates through a link) and opens it for
  // reading, in one step.
  virtual Entry touchAndOpen(std::string_view name) = 0;
  // Deletes an entry by the name `touchAndOpen` gave.
  virtual void remove(std::string_view name) = 0;
};

// A folder of the disk's.
class DiskFolder final : public Folder {
 public:
  DiskFolder(FileHandle handle, std::string hostFolder, FileSystem& files)
      : handle_(std::move(handle)), hostFolder_(std::move(hostFolder)), files_(files) {}

  Entry touchAndOpen(std::string_view name) override;
  void remove(std::string_view name) override;

 private:
  // The entry if it is there, opened as touchAndOpen does.
  std::optional<Entry> openExisting(const std::string& name);
  // The host path of the entry `name`, as failures name it.
  std::string hostPathOf(const std::string& name) const;

  FileHandle handle_;
  std::string hostFolder_;
  FileSystem& files_;
};

}  // namespace morvel
