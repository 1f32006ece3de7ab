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

// What one pass over a folder showed of the names that differ only in letter
// case. Message names are kept as a bit per number and spelling, so that a
// million of them cost little; any other name is looked up by a pass of its
// own and remembered. Names the program makes and keeps are added; the
// folder may have changed all the same: every answer is a name that was
// there, to be checked by the caller.
class FolderIndex {
 public:
  // Takes one entry of a pass over the folder; `complete` after the last.
  void note(std::string_view name);
  void complete() { complete_ = true; }
  bool isComplete() const { return complete_; }
  // A name the program itself has made since the pass.
  void made(std::string_view name);

  // The spellings that `number` had at the pass, as bits 1 << spelling.
  std::uint8_t spellingsOf(std::uint32_t number) const;
  // The names that begin with a dot, "." and ".." aside: few, and some of
  // them the program's own.
  const std::vector<std::string>& hiddenNames() const { return hidden_; }

  // A name remembered for `folded` (a name upper-cased), if asked before:
  // the outer optional says whether it was asked.
  std::optional<std::optional<std::string>> remembered(const std::string& folded) const;
  void remember(const std::string& folded, std::optional<std::string> name);

 private:
  void setBit(const MessageName& name);

  std::array<std::vector<std::uint64_t>, kSpellings> numbers_;
  std::vector<std::string> hidden_;
  std::unordered_map<std::string, std::optional<std::string>> others_;
  bool complete_ = false;
};

}  // namespace morvel
