// morvel-check's verdict against the run's outcome, over generated setups:
// each is laid out twice, the check reads one copy and Morvel runs on the
// other. The check exits 0 exactly when the run ends on "Finished", names
// the message the run rewrote, and leaves its copy as it was. The hostile
// setups, and those of an unprivileged user, are Verdict_posix_test.cpp's.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RunFixture.h"
#include "TestSystem.h"
#include "VerdictSetups.h"
#include "platform/EntryState.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kSetups = 1000;
constexpr int kShownFaults = 10;
constexpr std::int64_t kLongAgo = 946'684'800'000'000'000;  // 2000-01-01

void layOut(const fs::path& folder, const Layout& files) {
  // logs is made in each copy, for the tail that logs there. Being empty, it does not show up in
  // filesIn, which lists regular files only.
  fs::create_directories(folder / "logs");
  for (const auto& [name, bytes] : files) {
    const fs::path file = folder / name;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
}

// An entry as the check must leave it.
struct Seen {
  bool folder = false;
  std::uint64_t size = 0;
  std::int64_t modified = 0, accessed = 0;
  std::string bytes;
  bool operator==(const Seen&) const = default;
};
using Entries = std::map<std::string, Seen>;

Seen seen(const fs::path& path) {
  const EntryState state = entryState(path.string());
  Seen entry{
      state.kind == EntryState::Folder, state.size, state.modified, reliableAccessTime(state), {}};
  if (state.kind == EntryState::File) {
    const auto file = openUntouched(path.string());
    entry.bytes = file->readAt(0, static_cast<std::size_t>(file->length()));
  }
  return entry;
}

// Each of `known` looked at first, then the folder listed for new names: the
// listing's own read of a folder is not taken for the check's.
Entries entriesOf(const fs::path& folder, const Entries& known) {
  Entries entries;
  for (const auto& [name, before] : known) {
    if (fs::exists(fs::symlink_status(folder / name))) entries[name] = seen(folder / name);
  }
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(e.path(), folder).generic_string();
    if (!entries.contains(name)) entries[name] = seen(e.path());
  }
  return entries;
}

// What the copy holds, with each access time set long ago, so that any read
// the check makes of an entry moves it.
Entries agedEntriesOf(const fs::path& folder) {
  std::vector<std::string> names = {"."};
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    names.push_back(fs::relative(e.path(), folder).generic_string());
  }
  for (const std::string& name : names) {
    if (reliableAccessTime(entryState((folder / name).string())) != 0) {
      setAccessTime(folder / name, kLongAgo);
    }
  }
  Entries entries;
  for (const std::string& name : names) entries[name] = seen(folder / name);
  return entries;
}

// The entries that differ, each as it was and as it is.
std::string changes(const Entries& before, const Entries& after) {
  std::string text;
  const auto shownAs = [](const Entries& entries, const std::string& name) {
    const auto it = entries.find(name);
    if (it == entries.end()) return std::string("nothing");
    const Seen& e = it->second;
    return std::string(e.folder ? "folder" : "file") + " of " + std::to_string(e.size) +
           " bytes, modified " + std::to_string(e.modified) + ", accessed " +
           std::to_string(e.accessed);
  };
  Entries all = before;
  all.insert(after.begin(), after.end());
  for (const auto& [name, entry] : all) {
    const auto was = before.find(name);
    const auto is = after.find(name);
    if (was != before.end() && is != after.end() && was->second == is->second) continue;
    text += "  " + name + ": was " + shownAs(before, name) + ", is " + shownAs(after, name) +
            (was != before.end() && is != after.end() && was->second.bytes != is->second.bytes
                 ? ", its bytes changed"
                 : "") +
            "\n";
  }
  return text;
}

std::string describe(const Layout& files, const std::string& tail, const std::string& compiler,
                     const std::string& other) {
  std::string text = "tail \"" + tail + "\"\n";
  int plain = 0;
  for (const auto& [name, bytes] : files) {
    if (files.size() > 40 && (bytes == other || bytes.empty())) {
      ++plain;
      continue;
    }
    text += "  " + name + ": " +
            (bytes == compiler ? "the compiler's message"
             : bytes == other  ? "another's message"
                               : std::to_string(bytes.size()) + " bytes") +
            "\n";
  }
  if (plain > 0) text += "  and " + std::to_string(plain) + " plain messages\n";
  return text + "n442.ctl:\n" + files.at("n442.ctl");
}

class Verdict : public RunTest {};

TEST_F(Verdict, TheCheckSaysWhatTheRunDoes) {
  Generator g(18);
  const std::string compilerMessage = fixture("compiler/plain/netmail/1.msg");
  const std::string other = storedMessage("Someone", "Hi");
  int rewrites = 0;
  int faults = 0;
  const auto fault = [&](const std::string& text) {
    if (++faults <= kShownFaults) ADD_FAILURE() << text;
  };
  for (int i = 0; i < kSetups; ++i) {
    const Layout layout = generateSetup(g, compilerMessage, other).files;
    const std::string tail = tailFor(g);
    const fs::path checked = folder_ / std::to_string(i) / "check";
    const fs::path ran = folder_ / std::to_string(i) / "run";
    layOut(checked, layout);
    layOut(ran, layout);
    const Entries before = agedEntriesOf(checked);

    const Outcome outcome = checkAndRun(checked.string(), ran.string(), tail);
    const Entries after = entriesOf(checked, before);

    std::string rewritten;
    for (const auto& e : fs::recursive_directory_iterator(ran)) {
      const std::string name = fs::relative(e.path(), ran).generic_string();
      // No message of the layout starts so: only the rewrite's header does.
      if (!messageNumberIn(name).empty() && e.is_regular_file() &&
          seen(e.path()).bytes.starts_with("Morvel")) {
        rewritten = messageNumberIn(name);
      }
    }
    const std::string trace = "setup " + std::to_string(i) + ", " +
                              describe(layout, tail, compilerMessage, other) + shown(outcome);
    if (after != before) fault("the check changed its copy:\n" + changes(before, after) + trace);
    const std::string why = disagreement(outcome, rewritten);
    if (!why.empty()) fault(why + "\n" + trace);
    if (outcome.rows.at(2) == " Finished") ++rewrites;
  }
  EXPECT_EQ(faults, 0) << "setups where the check and the run disagree (the first " << kShownFaults
                       << " shown)";
  // The setups reach both ends, so that both halves of the claim are tried.
  EXPECT_GT(rewrites, kSetups / 10);
  EXPECT_LT(rewrites, kSetups * 9 / 10);
}

}  // namespace
}  // namespace morvel::testing
