/*
 * Opens, creates and deletes a folder's files by full host path, with the file system itself
 * matching names in any letter case. A touch takes two opens: one that creates the file or proves
 * it can be written, then one for reading, whose handle goes to the caller.
 */
#include "platform/Folder.h"

#include <windows.h>

#include "platform/FileSystem.h"
#include "platform/SystemError.h"
#include "platform/WidePath_win32.h"

namespace morvel {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

std::string DiskFolder::hostPathOf(const std::string& name) const {
  const bool separated =
      !hostFolder_.empty() && (hostFolder_.back() == '\\' || hostFolder_.back() == '/');
  return hostFolder_ + (separated ? "" : "\\") + name;
}

Folder::Entry DiskFolder::touchAndOpen(std::string_view name) {
  const std::string path = hostPathOf(std::string(name));
  const std::wstring wide = widePath(path);
  // OPEN_ALWAYS makes a missing file and leaves an existing one's contents alone; asking for
  // append access makes a read-only file fail here.
  const HANDLE touched = CreateFileW(wide.c_str(), FILE_APPEND_DATA, kShareAll, nullptr,
                                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (touched == INVALID_HANDLE_VALUE) failWithSystemError("touch " + path);
  FileHandle(touched).close();
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) failWithSystemError("open " + path);
  // The entry carries the name as asked for, which may differ in case from the spelling on disk.
  return {std::string(name), std::make_unique<DiskInputFile>(FileHandle(file))};
}

void DiskFolder::remove(std::string_view name) {
  const std::string path = hostPathOf(std::string(name));
  if (!DeleteFileW(widePath(path).c_str())) failWithSystemError("delete " + path);
}

}  // namespace morvel
