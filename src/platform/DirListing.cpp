#include "platform/DirListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>

#include "platform/DosPath.h"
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

std::string fileLine(const ShortName& name, const struct stat& st) {
  std::tm local{};
  localtime_r(&st.st_mtime, &local);
  const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  char time[16];
  std::snprintf(time, sizeof time, "%d:%02d%c", hour, local.tm_min, local.tm_hour < 12 ? 'a' : 'p');
  char line[128];
  std::snprintf(line, sizeof line, "%-8s %-3s%14s %02d-%02d-%02d  %6s\r\n", name.base.c_str(),
                name.extension.c_str(),
                withCommas(static_cast<unsigned long long>(st.st_size)).c_str(), local.tm_mon + 1,
                local.tm_mday, local.tm_year % 100, time);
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

unsigned long long freeBytes(const std::string& hostFolder) {
  struct statvfs fs {};
  if (statvfs(hostFolder.c_str(), &fs) != 0) return 0;
  return static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

void writeDirListing(FileSystem& files, std::string_view folder, std::string_view pattern,
                     std::string_view target) {
  const std::string wanted = upperCased(pattern);
  if (!wanted.starts_with("*.") || wanted.size() > 5) throw Failure("unknown pattern");
  const std::string wantedExtension = wanted.substr(2);

  const std::string hostFolder = files.hostPath(folder);
  OutputFile listing = files.createForWriting(target);
  listing.write(header(folder));

  std::unique_ptr<DIR, DirCloser> dir(opendir(hostFolder.c_str()));
  unsigned long long count = 0;
  unsigned long long total = 0;
  if (dir) {
    while (const dirent* entry = readdir(dir.get())) {
      const auto name = shortName(entry->d_name);
      if (!name || (wantedExtension != "*" && name->extension != wantedExtension)) continue;
      struct stat st {};
      if (fstatat(dirfd(dir.get()), entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
      listing.write(fileLine(*name, st));
      ++count;
      total += static_cast<unsigned long long>(st.st_size);
    }
  }
  if (count == 0) {
    listing.write("File not found\r\n");
  } else {
    char summary[160];
    std::snprintf(summary, sizeof summary, "%9llu file(s) %14s bytes\r\n%32s bytes free\r\n", count,
                  withCommas(total).c_str(), withCommas(freeBytes(hostFolder)).c_str());
    listing.write(summary);
  }
  listing.close();
}

}  // namespace morvel
