#include "platform/FolderIndex.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>

#include "platform/Failure.h"
#include "text/Text.h"

namespace morvel {
namespace {

// Orders by folded name, then by the bytes themselves.
bool foldedLess(std::string_view a, std::string_view b) {
  const bool aLess =
      std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                   [](char x, char y) { return upperCased(x) < upperCased(y); });
  if (aLess) return true;
  const bool bLess =
      std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                   [](char x, char y) { return upperCased(x) < upperCased(y); });
  return !bLess && a < b;
}

bool sameFolded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return upperCased(x) == upperCased(y);
         });
}

}  // namespace

FolderIndex FolderIndex::read(const std::string& hostFolder) {
  FolderIndex index;
  DIR* dir = opendir(hostFolder.c_str());
  if (dir == nullptr) {
    if (errno == ENOENT) return index;
    failWithErrno("open folder " + hostFolder);
  }
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    index.sorted_.push_back(static_cast<std::uint32_t>(index.names_.size()));
    index.names_ += entry->d_name;
    index.names_ += '\0';
  }
  const int error = errno;
  closedir(dir);
  if (error != 0) {
    errno = error;
    failWithErrno("read folder " + hostFolder);
  }
  std::sort(index.sorted_.begin(), index.sorted_.end(), [&](std::uint32_t a, std::uint32_t b) {
    return foldedLess(index.nameAt(a), index.nameAt(b));
  });
  return index;
}

std::string_view FolderIndex::nameAt(std::uint32_t offset) const {
  return std::string_view(names_.data() + offset);
}

std::optional<std::string> FolderIndex::find(std::string_view name) const {
  std::optional<std::string> best;
  auto consider = [&](std::string_view candidate) {
    if (!sameFolded(candidate, name)) return;
    if (std::find(removed_.begin(), removed_.end(), candidate) != removed_.end()) return;
    if (!best || candidate < *best) best = std::string(candidate);
  };
  auto it = std::lower_bound(sorted_.begin(), sorted_.end(), name,
                             [&](std::uint32_t offset, std::string_view key) {
                               const std::string_view entry = nameAt(offset);
                               return std::lexicographical_compare(
                                   entry.begin(), entry.end(), key.begin(), key.end(),
                                   [](char x, char y) { return upperCased(x) < upperCased(y); });
                             });
  for (; it != sorted_.end() && sameFolded(nameAt(*it), name); ++it) consider(nameAt(*it));
  for (const std::string& extra : added_) consider(extra);
  return best;
}

void FolderIndex::added(std::string_view name) {
  std::erase(removed_, std::string(name));
  added_.emplace_back(name);
}

void FolderIndex::removed(std::string_view name) {
  std::erase(added_, std::string(name));
  removed_.emplace_back(name);
}

}  // namespace morvel
