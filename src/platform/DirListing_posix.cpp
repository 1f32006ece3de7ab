/*
 * Writes a DOS-style listing of a folder by reading it once with readdir: a header, a line for
 * each matching regular file, then a summary or the not-found text. The same pass fills the folder
 * index, so lookups that ignore case see the same names. The lines go out as they are found, so an
 * error midway leaves the sink with a partial listing.
 */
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

// A failed query counts as 0 bytes free and does not stop the listing.
unsigned long long freeBytes(const std::string& hostFolder) {
  struct statvfs fs {};
  if (statvfs(hostFolder.c_str(), &fs) != 0) return 0;
  return static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
}

}  // namespace

void listFolder(FileSystem& files, std::string_view folder, std::string_view pattern,
                ByteSink& listing) {
  const ListingPattern wanted(pattern);
  const std::string hostFolder = files.hostPath(folder);
  listing.write(listingHeader(folder));

  // Only a folder that is not there lists as "File not found"; any other
  // error of a lookup is a failure.
  FolderStream dir = openFolderStream(hostFolder);
  if (!dir && errno != ENOENT) failWithSystemError("open folder " + hostFolder);
  // This pass is the one that the lookups ignoring case take their names from.
  FolderIndex& index = files.freshIndex(hostFolder);
  unsigned long long count = 0;
  unsigned long long total = 0;
  FileLine line;
  while (dir) {
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // is cleared before each call.
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) failWithSystemError("read folder " + hostFolder);
      break;
    }
    // Noted before the filters, so the index also holds names that the listing leaves out.
    index.note(entry->d_name);
    const auto name = shortName(entry->d_name);
    if (!name || !wanted.matches(*name)) continue;
    struct stat st {};
    if (fstatat(dirfd(dir.get()), entry->d_name, &st, 0) != 0) {
      // The file was deleted after readdir returned its name, so it is left out.
      if (errno == ENOENT) continue;
      failWithSystemError("look up " + hostFolder + "/" + entry->d_name);
    }
    if (!S_ISREG(st.st_mode)) continue;
    std::tm local{};
    localtime_r(&st.st_mtime, &local);
    const auto size = static_cast<unsigned long long>(st.st_size);
    listing.write(std::string_view(line.data(), fillFileLine(line, *name, size, local)));
    ++count;
    total += static_cast<unsigned long long>(st.st_size);
  }
  index.complete();
  listing.write(count == 0 ? std::string(kFileNotFound)
                           : listingSummary(count, total, freeBytes(hostFolder)));
}

}  // namespace morvel
