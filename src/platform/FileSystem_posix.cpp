/*
 * Maps DOS paths to names on a Linux disk and keeps, per host folder, an index of the names a pass
 * over it has seen. hostPath walks the steps of a path from the left and asks isThere for the
 * exact name first; only a miss goes on to otherCase. The indexes outlive a call, so an answer can
 * be older than the disk until noteMade, a fresh pass or forgetFolders brings it up to date.
 */
#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "dos/DosPath.h"
#include "platform/FolderPass.h"
#include "platform/SystemError.h"
#include "text/Text.h"

namespace morvel {

// Links are not followed, so a link to nothing counts as there. An error other than ENOENT throws:
// a path that runs through a regular file gives ENOTDIR, not false.
bool FileSystem::isThere(const std::string& hostPath) {
  struct stat st {};
  if (fstatat(AT_FDCWD, hostPath.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return true;
  if (errno == ENOENT) return false;
  failWithSystemError("look up " + hostPath);
}

FileSystem::FileSystem(std::string currentFolder) : currentFolder_(std::move(currentFolder)) {
  while (currentFolder_.size() > 1 && currentFolder_.back() == '/') currentFolder_.pop_back();
}

FolderIndex& FileSystem::freshIndex(const std::string& hostFolder) {
  FolderIndex& index = folders_[hostFolder];
  index = FolderIndex();
  return index;
}

FolderIndex& FileSystem::completeIndex(const std::string& hostFolder) {
  FolderIndex& index = folders_[hostFolder];
  if (!index.isComplete()) passOverFolder(hostFolder, "", index);
  return index;
}

std::optional<std::string> FileSystem::otherCase(const std::string& hostFolder,
                                                 std::string_view name) {
  const std::string prefix = hostFolder == "/" ? "/" : hostFolder + "/";
  if (const auto message = parseMessageName(name)) {
    for (std::string& other : completeIndex(hostFolder).otherCaseNames(*message)) {
      if (isThere(prefix + other)) return std::move(other);
    }
    return std::nullopt;
  }
  FolderIndex& index = folders_[hostFolder];
  const std::string folded = upperCased(name);
  const RememberedLookup known = index.remembered(folded);
  // A remembered absence is answered without looking at the disk, while a remembered name is
  // checked again and, once gone, leads to a new pass.
  if (known.answer == RememberedLookup::NoneThere) return std::nullopt;
  if (known.answer == RememberedLookup::Found && isThere(prefix + known.name)) return known.name;
  std::optional<std::string> other = passOverFolder(hostFolder, name, index);
  // What the pass saw may be gone for this file system (a dry run's delete).
  if (other && !isThere(prefix + *other)) other.reset();
  // Kept under the upper-cased name, so Notes.Txt and NOTES.TXT share one answer.
  index.remember(folded, other);
  return other;
}

std::optional<std::string> FileSystem::spellingOnDisk(const std::string& hostFolder,
                                                      std::string_view name) {
  const auto message = parseMessageName(name);
  const auto it = folders_.find(hostFolder);
  if (!message || it == folders_.end() || !it->second.isComplete()) return std::nullopt;
  if (!it->second.onlyInOtherCases(*message)) return std::nullopt;
  // Found, yet not among the names the folder lists: either it was made
  // since the pass, or the file system folds case. A fresh pass tells.
  FolderIndex fresh;
  std::optional<std::string> other = passOverFolder(hostFolder, name, fresh);
  const bool listed = fresh.saw(*message);
  it->second = std::move(fresh);
  if (listed) return std::nullopt;
  return other;
}

// With /w as current folder, NETMAIL\17.MSG becomes /w/netmail and then /w/netmail/17.msg if those
// are the names on disk. A step found in no case stays as written, which gives a new file its
// name. The root is held as an empty string while joining, or its entries would start with two
// slashes.
std::string FileSystem::hostPath(std::string_view dosPath) {
  const DosPath path = parseDosPath(dosPath);
  std::string host = path.fromRoot ? std::string() : currentFolder_;
  if (host == "/") host.clear();
  if (path.steps.empty()) return host.empty() ? "/" : host;
  for (const std::string& step : path.steps) {
    const std::string folder = host.empty() ? "/" : host;
    std::string exact = host + "/" + step;
    if (step == "." || step == ".." || isThere(exact)) {
      const auto onDisk = spellingOnDisk(folder, step);
      host = onDisk ? host + "/" + *onDisk : std::move(exact);
      continue;
    }
    const auto other = otherCase(folder, step);
    host = other ? host + "/" + *other : std::move(exact);
  }
  return host;
}

// A folder without an index needs no note, since its first pass will read the new name from disk.
void FileSystem::noteMade(const std::string& hostPath) {
  const auto slash = hostPath.rfind('/');
  const auto it = folders_.find(slash == 0 ? "/" : hostPath.substr(0, slash));
  if (it != folders_.end()) it->second.made(std::string_view(hostPath).substr(slash + 1));
}

}  // namespace morvel
