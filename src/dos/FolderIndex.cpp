/*
 * Remembers the names seen in a folder, split by kind. Message names become bits in one vector per
 * spelling, names with a leading dot go to a list, and other names have their lookup results kept
 * in a map. note() fills the first two until complete() is called; made() still adds message bits
 * afterwards.
 */
#include "dos/FolderIndex.h"

#include "text/Text.h"

namespace morvel {

void FolderIndex::note(std::string_view name) {
  if (complete_) return;
  if (name.starts_with('.') && name != "." && name != "..") hidden_.emplace_back(name);
  if (const auto parsed = parseMessageName(name)) setBit(*parsed);
}

void FolderIndex::made(std::string_view name) {
  if (const auto parsed = parseMessageName(name)) {
    setBit(*parsed);
  } else {
    others_.erase(upperCased(name));  // looked for afresh when asked again
  }
}

void FolderIndex::setBit(const MessageName& name) {
  std::vector<std::uint64_t>& bits = numbers_[name.spelling];
  const std::size_t word = name.number / 64;
  // Grows only to the highest number met; number 64 needs word 1 and sets its bit 0.
  if (bits.size() <= word) bits.resize(word + 1);
  bits[word] |= std::uint64_t{1} << (name.number % 64);
}

std::uint8_t FolderIndex::spellingsOf(std::uint32_t number) const {
  std::uint8_t found = 0;
  const std::size_t word = number / 64;
  for (int spelling = 0; spelling < kSpellings; ++spelling) {
    const std::vector<std::uint64_t>& bits = numbers_[spelling];
    // A number beyond the vector's end was not noted in this spelling, so the size is tested
    // before the word is read.
    if (word < bits.size() && (bits[word] >> (number % 64)) & 1) found |= 1 << spelling;
  }
  return found;
}

std::optional<std::optional<std::string>> FolderIndex::remembered(const std::string& folded) const {
  const auto it = others_.find(folded);
  // Outer nullopt means never asked; a stored inner nullopt is an answer too.
  if (it == others_.end()) return std::nullopt;
  return it->second;
}

void FolderIndex::remember(const std::string& folded, std::optional<std::string> name) {
  others_[folded] = std::move(name);
}

}  // namespace morvel
