#include <windows.h>

#include <cstdio>
#include <optional>

#include "platform/Cp437.h"
#include "platform/DirListing.h"
#include "platform/Failure.h"
#include "text/Text.h"

namespace morvel {
namespace {

struct ShortName {
  std::string base;
  std::string extension;
};

bool fitsDosName(unsigned char c) {
  if (c <= 0x20 || c == 0x7F) return false;
  for (char refused : std::string_view("\"*+,/:;<=>?[\\]|.")) {
    if (c == static_cast<unsigned char>(refused)) return false;
  }
  return true;
}

// The 8.3 form of a name, in upper case, or nothing when it has none.
std::optional<ShortName> shortName(std::string_view name) {
  const auto dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return std::nullopt;
  if (dot != std::string_view::npos && extension.empty()) return std::nullopt;
  for (unsigned char c : base) {
    if (!fitsDosName(c)) return std::nullopt;
  }
  for (unsigned char c : extension) {
    if (!fitsDosName(c)) return std::nullopt;
  }
  return ShortName{upperCased(base), upperCased(extension)};
}

std::string withCommas(unsigned long long value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string fileLine(const ShortName& name, unsigned long long size, const FILETIME& written) {
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  FileTimeToSystemTime(&written, &utc);
  SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
  const int hour = local.wHour % 12 == 0 ? 12 : local.wHour % 12;
  char time[16];
  std::snprintf(time, sizeof time, "%d:%02d%c", hour, local.wMinute, local.wHour < 12 ? 'a' : 'p');
  char line[128];
  std::snprintf(line, sizeof line, "%-8s %-3s%14s %02d-%02d-%02d  %6s\r\n", name.base.c_str(),
                name.extension.c_str(), withCommas(size).c_str(), local.wMonth, local.wDay,
                local.wYear % 100, time);
  return line;
}

std::string header(std::string_view folder) {
  std::string shown = upperCased(folder);
  while (shown.size() > 1 && (shown.back() == '\\' || shown.back() == '/')) shown.pop_back();
  if (shown.empty() || shown.back() == ':') shown += '\\';
  return " Volume in drive C has no label\r\n"
         " Volume Serial Number is 0000-0000\r\n"
         " Directory of " +
         shown + "\r\n\r\n";
}

unsigned long long freeBytes(const std::wstring& hostFolder) {
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExW(hostFolder.c_str(), &available, nullptr, nullptr)) return 0;
  return available.QuadPart;
}

}  // namespace

void listFolder(FileSystem& files, std::string_view folder, std::string_view pattern,
                ListingSink& listing) {
  const std::string wanted = upperCased(pattern);
  if (!wanted.starts_with("*.") || wanted.size() > 5) throw Failure("unknown pattern");
  const std::string wantedExtension = wanted.substr(2);

  std::string hostFolder = files.hostPath(folder);
  if (hostFolder.back() != '\\') hostFolder += '\\';
  listing.write(header(folder));

  unsigned long long count = 0;
  unsigned long long total = 0;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW(cp437ToWide(hostFolder + "*").c_str(), FindExInfoBasic,
                                         &found, FindExSearchNameMatch, nullptr, 0);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const auto name = shortName(wideToCp437(found.cFileName));
      if (!name || (wantedExtension != "*" && name->extension != wantedExtension)) continue;
      if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) continue;
      const unsigned long long size =
          static_cast<unsigned long long>(found.nFileSizeHigh) << 32 | found.nFileSizeLow;
      listing.write(fileLine(*name, size, found.ftLastWriteTime));
      ++count;
      total += size;
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  if (count == 0) {
    listing.write("File not found\r\n");
  } else {
    char summary[160];
    std::snprintf(summary, sizeof summary, "%9llu file(s) %14s bytes\r\n%32s bytes free\r\n", count,
                  withCommas(total).c_str(),
                  withCommas(freeBytes(cp437ToWide(hostFolder))).c_str());
    listing.write(summary);
  }
}

}  // namespace morvel
