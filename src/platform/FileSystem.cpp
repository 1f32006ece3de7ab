// The questions that both systems answer alike once a DOS path is mapped.
#include "platform/FileSystem.h"

#include "dos/DosPath.h"

namespace morvel {

std::string FileSystem::hostFolderOf(std::string_view dosPath) {
  const std::string_view folder = dosFolderOf(dosPath);
  return folder.empty() ? currentFolder_ : hostPath(folder);
}

EntryState FileSystem::state(std::string_view dosPath) {
  return entryState(hostPath(dosPath));
}

EntryState FileSystem::folderState(std::string_view dosPath) {
  return entryState(hostFolderOf(dosPath));
}

std::unique_ptr<InputFile> FileSystem::openUntouched(std::string_view dosPath) {
  return morvel::openUntouched(hostPath(dosPath));
}

}  // namespace morvel
