// The name index of a real folder that holds fuzzed names, against a plain
// scan of the folder: before and after names are deleted and added.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "platform/FolderIndex.h"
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

std::optional<std::string> byHand(const std::string& path, const std::string& name) {
  std::optional<std::string> best;
  for (const std::string& candidate : namesIn(path)) {
    if (morvel::upperCased(candidate) == morvel::upperCased(name) && (!best || candidate < *best))
      best = candidate;
  }
  return best;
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
  if (names.size() > 64) return 0;

  const std::string& path = folder();
  empty(path);
  std::vector<std::string> made;
  for (const std::string& name : names) {
    if (name.empty() || name.size() > 200 || name == "." || name == ".." ||
        name.find('/') != std::string::npos)
      continue;
    if (create(path, name)) made.push_back(name);
  }

  morvel::FolderIndex index = morvel::FolderIndex::read(path);
  check(index.find(wanted) == byHand(path, wanted), "the index differs from a plain scan");

  // The program's own deletes and creations, told to the index as it tells them.
  for (std::size_t i = 1; i < made.size(); i += 2) {
    unlink((path + "/" + made[i]).c_str());
    index.removed(made[i]);
  }
  for (const std::string& variant : {morvel::upperCased(wanted), wanted}) {
    if (variant.empty() || variant.size() > 200 || variant.find('/') != std::string::npos ||
        variant == "." || variant == "..")
      continue;
    if (create(path, variant)) index.added(variant);
  }
  check(index.find(wanted) == byHand(path, wanted), "the index differs after deletes and adds");
  for (const std::string& name : made) {
    check(index.find(name) == byHand(path, name), "a name made or deleted is found wrongly");
  }
  return 0;
}
