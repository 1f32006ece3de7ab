#include "platform/DirListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <memory>

#include "dos/ListingLines.h"
#include "platform/SafeOpen_posix.h"
#include "platform/SystemError.h"

namespace morvel {
namespace {

// Looked up only for a name the listing wants: most of a busy folder's
// entries are passed over on their name alone.
class PosixEntry final : public ListedEntry {
 public:
  PosixEntry(DIR* dir, const dirent* entry, const std::string& hostFolder)
      : dir_(dir), entry_(entry), hostFolder_(hostFolder) {}

  std::string_view name() const override { return entry_->d_name; }
  std::optional<ListedFile> file() const override {
    struct stat st {};
    if (fstatat(dirfd(dir_), entry_->d_name, &st, 0) != 0) {
      if (errno == ENOENT) return std::nullopt;
      failWithSystemError("look up " + hostFolder_ + "/" + entry_->d_name);
    }
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    ListedFile file;
    file.size = static_cast<unsigned long long>(st.st_size);
    localtime_r(&st.st_mtime, &file.written);
    return file;
  }

 private:
  DIR* dir_;
  const dirent* entry_;
  const std::string& hostFolder_;
};

}  // namespace

// A failed query counts as 0 bytes free and does not stop the listing.
unsigned long long freeBytes(const std::string& hostFolder) {
  struct statvfs fs {};
  if (statvfs(hostFolder.c_str(), &fs) != 0) return 0;
  return static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
}

void forEachEntry(FileSystem& files, const std::string& hostFolder,
                  const std::function<void(const ListedEntry&)>& each) {
  // Only a folder that is not there lists as "File not found"; any other
  // error of a lookup is a failure.
  FolderStream dir = openFolderStream(hostFolder);
  if (!dir && errno != ENOENT) failWithSystemError("open folder " + hostFolder);
  // This pass is the one that the lookups ignoring case take their names from.
  FolderIndex& index = files.freshIndex(hostFolder);
  while (dir) {
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) failWithSystemError("read folder " + hostFolder);
      break;
    }
    index.note(entry->d_name);
    each(PosixEntry(dir.get(), entry, hostFolder));
  }
  index.complete();
}

}  // namespace morvel
