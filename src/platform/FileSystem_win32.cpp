#include "platform/FileSystem.h"

#include <string>
#include <vector>

#include "dos/DosPath.h"

namespace morvel {
namespace {

// "C:" of a folder on a drive, "\\server\share" of one on a share.
std::string rootOf(const std::string& folder) {
  if (hasDriveLetter(folder)) return folder.substr(0, 2);
  if (folder.size() > 2 && isDosSeparator(folder[0]) && isDosSeparator(folder[1])) {
    std::size_t end = folder.find_first_of("\\/", 2);
    if (end != std::string::npos) end = folder.find_first_of("\\/", end + 1);
    return folder.substr(0, end);
  }
  return std::string();
}

std::string joined(std::string base, const std::vector<std::string>& steps) {
  for (const std::string& step : steps) {
    // "C:" names the drive's current folder: nothing goes between.
    if (!base.empty() && !isDosSeparator(base.back()) && base.back() != ':') base += '\\';
    base += step;
  }
  return base;
}

}  // namespace

// The mapping asks no question of the disk here; the dry run asks this of its changes.
bool FileSystem::isThere(const std::string& hostPath) {
  return entryState(hostPath).kind != EntryState::Missing;
}

FileSystem::FileSystem(std::string currentFolder) : currentFolder_(std::move(currentFolder)) {
  while (currentFolder_.size() > 1 && isDosSeparator(currentFolder_.back()) &&
         !(currentFolder_.size() == 3 && hasDriveLetter(currentFolder_))) {
    currentFolder_.pop_back();
  }
}

// Drive letters and separators as written; the file system itself ignores case.
std::string FileSystem::hostPath(std::string_view dosPath) {
  const DosPath path = parseDosPath(dosPath);
  // "\\server\share\...": a share, not a folder under the root.
  if (dosPath.size() > 2 && isDosSeparator(dosPath[0]) && isDosSeparator(dosPath[1])) {
    // The share itself is its root, as "C:\\" is a drive's.
    const std::string share = joined("\\\\", path.steps);
    return path.steps.size() == 2 ? share + "\\" : share;
  }
  if (hasDriveLetter(dosPath)) {
    const std::string drive(dosPath.substr(0, 2));
    const bool sameDrive =
        hasDriveLetter(currentFolder_) && (currentFolder_[0] | 0x20) == (drive[0] | 0x20);
    if (path.fromRoot) return joined(drive + "\\", path.steps);
    // The current folder of another drive is the system's to know.
    return sameDrive ? joined(currentFolder_, path.steps) : joined(drive, path.steps);
  }
  if (path.fromRoot) return joined(rootOf(currentFolder_) + "\\", path.steps);
  return joined(currentFolder_, path.steps);
}

}  // namespace morvel
