#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/FileSystem.h"

namespace morvel {

// The file system as it is: every operation carried out on the disk.
class DiskFileSystem final : public FileSystem {
 public:
  using FileSystem::FileSystem;

  // Other runs' locks are waited for, and taken the moment they are let go.
  std::pair<Lock, Lock> lockFolders(std::string_view first, std::string_view second,
                                    const LockWait& wait) override;
  std::unique_ptr<UpdateFile> openForUpdate(std::string_view dosPath,
                                            const LockWait& wait) override;
  std::unique_ptr<InputFile> openForReading(std::string_view dosPath) override;
  std::unique_ptr<Folder> folderAt(std::string_view dosFolder) override;
  // A file replaced is replaced in one step: never half a message.
  void replace(std::string_view dosPath, std::string_view bytes) override;
  void touch(std::string_view dosPath) override;
  std::unique_ptr<OutputFile> createForWriting(std::string_view dosPath) override;
  void remove(std::string_view dosPath) override;
  void removeLeftoverTemporaries(std::string_view dosFolder) override;
};

}  // namespace morvel
