// A fuzzed DOS path, taken apart and mapped onto a real folder tree whose
// names differ in letter case: the mapping must give what a plain scan of
// each folder on the way gives, and fail exactly where a lookup fails other
// than for a missing entry.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "FuzzCheck.h"
#include "dos/DosPath.h"
#include "platform/DiskFileSystem.h"
#include "text/Failure.h"
#include "text/Text.h"

namespace {

std::string makeTree() {
  char pattern[] = "/tmp/morvel-fuzz-path-XXXXXX";
  check(mkdtemp(pattern) != nullptr, "no temporary folder");
  const std::string root = pattern;
  static const std::string removed = root;
  std::atexit([] { std::filesystem::remove_all(removed); });
  for (const char* folder : {"Net", "NET", "net", "Net/Mail", "Net/MAIL", "NET/x", "a b", "\x8E"}) {
    mkdir((root + "/" + folder).c_str(), 0755);
  }
  for (const char* file : {"a.msg", "A.MSG", "a.Msg", "17.msg", "Net/1.msg", "Net/1.MSG",
                           "Net/Mail/17.MSG", "NET/x/seg.ctl", "a b/c d", "\x8E/\x84.msg"}) {
    std::ofstream(root + "/" + file) << "x";
  }
  symlink("Net", (root + "/link").c_str());
  symlink("nowhere", (root + "/dangling").c_str());
  return root;
}

const std::string& tree() {
  static const std::string root = makeTree();
  return root;
}

bool refusedByte(unsigned char c) {
  return c < 0x20 || c == '*' || c == '?' || c == '<' || c == '>' || c == '|' || c == '"';
}

// The mapping of one step as a user would do it by hand: the exact name,
// else the first in byte order of those that differ only in a-z case, else
// the name as written. Nothing when a lookup fails for another reason.
std::optional<std::string> stepByHand(const std::string& host, const std::string& step) {
  const std::string folder = host.empty() ? "/" : host;
  const std::string exact = host + "/" + step;
  struct stat st {};
  if (step == "." || step == ".." || lstat(exact.c_str(), &st) == 0) return exact;
  if (errno != ENOENT) return std::nullopt;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return errno == ENOENT ? std::optional(exact) : std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (morvel::upperCased(name) == morvel::upperCased(step) && (!best || name < *best))
      best = name;
  }
  closedir(dir);
  return best ? host + "/" + *best : exact;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string_view rest = text;
  const bool drive = rest.size() >= 2 && rest[1] == ':' &&
                     ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'));
  if (drive) rest.remove_prefix(2);
  bool refused = text.empty();
  for (const char c : rest) {
    refused = refused || refusedByte(static_cast<unsigned char>(c)) || c == ':';
  }

  morvel::DosPath path;
  try {
    path = morvel::parseDosPath(text);
  } catch (const morvel::Failure&) {
    check(refused, "a path refused for no reason");
    return 0;
  }
  check(!refused, "a refused byte let through");
  check(path.fromRoot == (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')),
        "a path from the root told wrongly");
  std::size_t named = 0;
  for (const std::string& step : path.steps) {
    check(!step.empty(), "an empty step");
    check(step.find_first_of("\\/") == std::string::npos, "a separator in a step");
    named += step.size();
  }
  check(named == rest.size() - static_cast<std::size_t>(std::count(rest.begin(), rest.end(), '\\') +
                                                        std::count(rest.begin(), rest.end(), '/')),
        "bytes of the path lost or made up");

  // Only within the tree: outside it other programs change the folders.
  if (path.fromRoot) return 0;
  for (const std::string& step : path.steps) {
    if (step == "..") return 0;
  }
  morvel::DiskFileSystem files(tree());
  std::optional<std::string> expected = tree();
  for (const std::string& step : path.steps) {
    if (!expected) break;
    expected = stepByHand(*expected, step);
  }
  try {
    const std::string host = files.hostPath(text);
    check(expected.has_value(), "a failed lookup taken for a missing entry");
    check(host == *expected, "the mapping differs from a plain scan");
  } catch (const morvel::Failure&) {
    check(!expected.has_value(), "a path that maps refused");
  }
  return 0;
}
