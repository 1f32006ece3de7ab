#include "platform/DirListing.h"

#include <windows.h>

#include <ctime>

#include "dos/ListingLines.h"
#include "platform/FindFiles_win32.h"
#include "platform/SystemError.h"
#include "platform/WidePath_win32.h"

namespace morvel {
namespace {

std::tm localTimeOf(const FILETIME& written) {
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  FileTimeToSystemTime(&written, &utc);
  // This call applies the daylight saving rule for the file's own date, not the one in force
  // today.
  SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
  std::tm shown{};
  // std::tm counts years from 1900 and months from 0.
  shown.tm_year = local.wYear - 1900;
  shown.tm_mon = local.wMonth - 1;
  shown.tm_mday = local.wDay;
  shown.tm_hour = local.wHour;
  shown.tm_min = local.wMinute;
  return shown;
}

class FoundEntry final : public ListedEntry {
 public:
  explicit FoundEntry(const WIN32_FIND_DATAW& found)
      : found_(found), name_(wideToAnsi(found.cFileName)) {}

  std::string_view name() const override { return name_; }
  std::optional<ListedFile> file() const override {
    if (found_.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
      return std::nullopt;
    }
    ListedFile file;
    file.size = static_cast<unsigned long long>(found_.nFileSizeHigh) << 32 | found_.nFileSizeLow;
    file.written = localTimeOf(found_.ftLastWriteTime);
    return file;
  }

 private:
  const WIN32_FIND_DATAW& found_;
  std::string name_;
};

}  // namespace

unsigned long long freeBytes(const std::string& hostFolder) {
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExW(widePath(hostFolder).c_str(), &available, nullptr, nullptr)) return 0;
  return available.QuadPart;
}

// The file system ignores letter case itself: no index of names to keep.
void forEachEntry(FileSystem&, const std::string& hostFolder,
                  const std::function<void(const ListedEntry&)>& each) {
  std::string pattern = hostFolder;
  if (pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  forEachFound(pattern + "*", [&](const WIN32_FIND_DATAW& found) { each(FoundEntry(found)); });
}

}  // namespace morvel
