/*
 * Writes a DOS-style listing of a folder from a Windows file search: a header, a line for each
 * matching file, then a summary or the not-found text. Size, attributes and time come from the
 * search record itself, so no file is opened. Names are converted from wide characters before the
 * 8.3 check.
 */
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

unsigned long long freeBytes(const std::string& hostFolder) {
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExW(widePath(hostFolder).c_str(), &available, nullptr, nullptr)) return 0;
  return available.QuadPart;
}

}  // namespace

void listFolder(FileSystem& files, std::string_view folder, std::string_view pattern,
                ByteSink& listing) {
  const ListingPattern wanted(pattern);
  std::string hostFolder = files.hostPath(folder);
  // The separator is needed so that the added "*" searches inside the folder.
  if (hostFolder.back() != '\\' && hostFolder.back() != '/') hostFolder += '\\';
  listing.write(listingHeader(folder));

  unsigned long long count = 0;
  unsigned long long total = 0;
  FileLine line;
  forEachFound(hostFolder + "*", [&](const WIN32_FIND_DATAW& found) {
    const auto name = shortName(wideToAnsi(found.cFileName));
    if (!name || !wanted.matches(*name)) return;
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return;
    // The high half is widened before the shift: high 1 and low 1 give 4,294,967,297.
    const unsigned long long size =
        static_cast<unsigned long long>(found.nFileSizeHigh) << 32 | found.nFileSizeLow;
    const std::tm local = localTimeOf(found.ftLastWriteTime);
    listing.write(std::string_view(line.data(), fillFileLine(line, *name, size, local)));
    ++count;
    total += size;
  });
  listing.write(count == 0 ? std::string(kFileNotFound)
                           : listingSummary(count, total, freeBytes(hostFolder)));
}

}  // namespace morvel
