#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dos/MessageName.h"

namespace morvel {

// The answer a lookup of a name in other letter cases gave, kept for the next.
struct RememberedLookup {
  enum Answer { NotAsked, NoneThere, Found };
  Answer answer = NotAsked;
  std::string name;  // when Found
};

// What one pass over a folder showed of the names that differ only in letter
// case. Message names are kept as a bit per number and letter case of MSG,
// so that a million of them cost little; any other name is looked up by a
// pass of its own and remembered. Names the program makes and keeps are
// added; the folder may have changed all the same: every answer is a name
// that was there, to be checked by the caller.
class FolderIndex {
 public:
  // Takes one entry of a pass over the folder; `complete` after the last.
  void note(std::string_view name);
  void complete() { complete_ = true; }
  bool isComplete() const { return complete_; }
  // A name the program itself has made since the pass.
  void made(std::string_view name);

  // The letter cases of MSG that `number` had at the pass, as bits 1 << extensionCase.
  std::uint8_t extensionCasesOf(std::uint32_t number) const;
  // The message's names that the pass saw in the other letter cases of MSG,
  // in byte order: tried in turn where the name itself is not there.
  std::vector<std::string> otherCaseNames(const MessageName& name) const;
  // Whether the pass saw the message's name as written.
  bool saw(const MessageName& name) const;
  // Whether the pass saw the message in other letter cases only: a name then
  // found as written was either made since, or found by a file system that
  // ignores case itself.
  bool onlyInOtherCases(const MessageName& name) const;
  // The names that begin with a dot, "." and ".." aside: few, and some of
  // them the program's own.
  const std::vector<std::string>& hiddenNames() const { return hidden_; }

  // What was found for `folded` (a name upper-cased) when last asked.
  RememberedLookup remembered(const std::string& folded) const;
  void remember(const std::string& folded, std::optional<std::string> name);

 private:
  void setBit(const MessageName& name);

  std::array<std::vector<std::uint64_t>, kExtensionCases> numbers_;
  std::vector<std::string> hidden_;
  std::unordered_map<std::string, std::optional<std::string>> others_;
  bool complete_ = false;
};

// The name that a folder's names give for one that is not there: the first
// in byte order, other than the name itself, that differs from it only in
// letter case.
class OtherCaseSearch {
 public:
  explicit OtherCaseSearch(std::string_view name) : name_(name) {}
  // Takes one entry of a pass over the folder.
  void consider(std::string_view candidate);
  const std::optional<std::string>& found() const { return found_; }

 private:
  std::string_view name_;
  std::optional<std::string> found_;
};

}  // namespace morvel
