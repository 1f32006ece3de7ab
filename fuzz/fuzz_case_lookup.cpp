// The case-ignoring lookup of a real folder that holds fuzzed names, against
// a plain scan of the folder: with the names taken from a pass of its own or
// from the listing's, again after the program deletes names and makes the one
// it looks for, and for the walk's probe of it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "platform/DirListing.h"
#include "platform/DiskFileSystem.h"
#include "text/Text.h"

namespace {

const std::string& folder() {
  static const std::string made = [] {
    char pattern[] = "/tmp/morvel-fuzz-case-XXXXXX";
    check(mkdtemp(pattern) != nullptr, "no temporary folder");
    static const std::string removed = pattern;
    std::atexit([] { std::filesystem::remove_all(removed); });
    return std::string(pattern);
  }();
  return made;
}

std::vector<std::string> namesIn(const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = opendir(path.c_str());
  check(dir != nullptr, "the folder cannot be read");
  while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
  closedir(dir);
  return names;
}

// The exact name if it is there, else the first in byte order that differs
// only in case, else the name as written.
std::string byHand(const std::string& path, const std::string& name) {
  struct stat st {};
  if (lstat((path + "/" + name).c_str(), &st) == 0) return path + "/" + name;
  std::optional<std::string> best;
  for (const std::string& candidate : namesIn(path)) {
    if (morvel::upperCased(candidate) == morvel::upperCased(name) && (!best || candidate < *best))
      best = candidate;
  }
  return path + "/" + best.value_or(name);
}

void empty(const std::string& path) {
  for (const std::string& name : namesIn(path)) {
    if (name != "." && name != "..") unlink((path + "/" + name).c_str());
  }
}

bool create(const std::string& path, const std::string& name) {
  const int fd = open((path + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// A name that a DOS path can hold as one step.
bool plain(const std::string& name) {
  if (name.empty() || name.size() > 200 || name == "." || name == "..") return false;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 ||
        std::string_view("\\/:*?<>|\"").find(c) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

}  // namespace

// NUL-separated names; the last one is the name looked for.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> names;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (true) {
    const auto nul = rest.find('\0');
    names.emplace_back(rest.substr(0, nul));
    if (nul == std::string_view::npos) break;
    rest.remove_prefix(nul + 1);
  }
  const std::string wanted = names.back();
  names.pop_back();
  if (names.size() > 64 || !plain(wanted)) return 0;

  const std::string& path = folder();
  for (const bool listed : {false, true}) {
    empty(path);
    std::vector<std::string> made;
    for (const std::string& name : names) {
      if (name.size() <= 200 && name.find('/') == std::string::npos && name != "." &&
          name != ".." && !name.empty() && create(path, name)) {
        made.push_back(name);
      }
    }
    morvel::DiskFileSystem files(path);
    if (listed) morvel::dirListing(files, path + "/", "*.MSG");
    check(files.hostPath(wanted) == byHand(path, wanted), "the lookup differs from a plain scan");

    for (std::size_t i = 1; i < made.size(); i += 2) {
      if (plain(made[i])) files.remove(made[i]);
    }
    files.touch(wanted);
    check(files.hostPath(wanted) == byHand(path, wanted), "the lookup differs after a change");
    for (const std::string& name : made) {
      if (plain(name)) check(files.hostPath(name) == byHand(path, name), "a name is found wrongly");
    }

    // The walk's probe of the name: it finds the same file, and once the
    // empty file is deleted the lookup agrees with the folder again.
    const auto walked = files.folderAt(path + "/");
    morvel::Folder::Entry entry = walked->touchAndOpen(wanted);
    check(path + "/" + entry.name == byHand(path, wanted), "the walk opens another name");
    entry.file->close();
    walked->remove(entry.name);
    check(files.hostPath(wanted) == byHand(path, wanted), "the lookup differs after the walk");
  }
  return 0;
}
