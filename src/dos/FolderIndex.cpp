/*
 * Finds names that differ from a given one only in letter case. One pass feeds the index through
 * note until it is marked complete, and message names become bits, while made can still add to
 * them afterwards. Answers for other names are kept under their upper-cased form. OtherCaseSearch
 * needs no index and picks its answer from the entries it is given.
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
  std::vector<std::uint64_t>& bits = numbers_[static_cast<std::size_t>(name.extensionCase)];
  // Number 64 is bit 0 of word 1. The largest number sets the size: 9,999,999 needs 156,250 words,
  // about 1.25 million bytes, for its letter case.
  const std::size_t word = name.number / 64;
  if (bits.size() <= word) bits.resize(word + 1);
  bits[word] |= std::uint64_t{1} << (name.number % 64);
}

std::uint8_t FolderIndex::extensionCasesOf(std::uint32_t number) const {
  unsigned found = 0;
  const std::size_t word = number / 64;
  for (std::size_t extensionCase = 0; extensionCase < numbers_.size(); ++extensionCase) {
    const std::vector<std::uint64_t>& bits = numbers_[extensionCase];
    // The size is tested first, since a number beyond the array was never noted.
    if (word < bits.size() && (bits[word] >> (number % 64)) & 1) found |= 1u << extensionCase;
  }
  return static_cast<std::uint8_t>(found);  // eight bits, one per letter case
}

std::vector<std::string> FolderIndex::otherCaseNames(const MessageName& name) const {
  // With cases 0, 3 and 7 seen, asking for case 0 leaves 3 and 7. Counting upwards then gives byte
  // order without a sort.
  const unsigned others = extensionCasesOf(name.number) & ~(1u << name.extensionCase);
  std::vector<std::string> names;
  for (int extensionCase = 0; extensionCase < kExtensionCases; ++extensionCase) {
    if (others & (1u << extensionCase)) names.push_back(nameWithCase(name.number, extensionCase));
  }
  return names;
}

bool FolderIndex::saw(const MessageName& name) const {
  return extensionCasesOf(name.number) & (1u << name.extensionCase);
}

bool FolderIndex::onlyInOtherCases(const MessageName& name) const {
  return extensionCasesOf(name.number) != 0 && !saw(name);
}

RememberedLookup FolderIndex::remembered(const std::string& folded) const {
  const auto it = others_.find(folded);
  if (it == others_.end()) return {};
  // An empty optional records that a search found nothing, unlike a missing key, which means no
  // search was made.
  if (!it->second) return {RememberedLookup::NoneThere, {}};
  return {RememberedLookup::Found, *it->second};
}

void FolderIndex::remember(const std::string& folded, std::optional<std::string> name) {
  others_[folded] = std::move(name);
}

void OtherCaseSearch::consider(std::string_view candidate) {
  // Keeping the smallest match makes the result independent of the order in which the folder lists
  // its names.
  if (candidate != name_ && sameFolded(candidate, name_) && (!found_ || candidate < *found_)) {
    found_ = std::string(candidate);
  }
}

}  // namespace morvel
