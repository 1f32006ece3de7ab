/*
 * Remembers which names a folder holds, so that a name in another letter case can be found without
 * reading the folder again. A pass over the folder feeds names in until the index is marked
 * complete; names the program makes later are added separately. Numbered message names become bits
 * in one bitmap for each spelling of the extension, and answers for other names are kept under
 * their folded text.
 */
#include "platform/FolderIndex.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/Failure.h"
#include "text/Text.h"

namespace morvel {
namespace {

bool sameFolded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return upperCased(x) == upperCased(y);
         });
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

// The spelling has one bit for each lower-case letter of the extension: M is 4, S is 2, G is 1. So
// 12.mSg gives number 12 and spelling 5, and spelt(12, 5) gives 12.mSg back.
std::optional<MessageName> parseMessageName(std::string_view name) {
  constexpr std::string_view kExtension = ".MSG";
  // One to seven digits, so the number stays below 10,000,000: it cannot overflow, and a bitmap
  // needs at most 156,250 words.
  if (name.size() < 5 || name.size() > 7 + kExtension.size()) return std::nullopt;
  const std::string_view digits = name.substr(0, name.size() - kExtension.size());
  // spelt() writes no leading zeros, so 012.MSG could not be rebuilt from its number.
  if (digits.front() == '0') return std::nullopt;
  MessageName parsed;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    parsed.number = parsed.number * 10 + static_cast<std::uint32_t>(c - '0');
  }
  const std::string_view extension = name.substr(digits.size());
  for (std::size_t i = 0; i < kExtension.size(); ++i) {
    if (extension[i] == kExtension[i]) continue;
    if (upperCased(extension[i]) != kExtension[i]) return std::nullopt;
    parsed.spelling |= 1 << (kExtension.size() - 1 - i);
  }
  return parsed;
}

std::string spelt(std::uint32_t number, int spelling) {
  std::string name = std::to_string(number) + ".MSG";
  for (int letter = 0; letter < 3; ++letter) {
    if (spelling & (4 >> letter)) name[name.size() - 3 + letter] += 'a' - 'A';
  }
  return name;
}

void FolderIndex::note(std::string_view name) {
  if (complete_) return;
  if (name.starts_with('.') && name != "." && name != "..") hidden_.emplace_back(name);
  if (const auto parsed = parseMessageName(name)) setBit(*parsed);
}

// Unlike note(), this still changes an index that is complete.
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
  if (bits.size() <= word) bits.resize(word + 1);
  bits[word] |= std::uint64_t{1} << (name.number % 64);
}

// Bit s of the result stands for spelling s: with 12.MSG and 12.msg both noted, bits 0 and 7 are
// set, 0x81.
std::uint8_t FolderIndex::spellingsOf(std::uint32_t number) const {
  std::uint8_t found = 0;
  const std::size_t word = number / 64;
  for (int spelling = 0; spelling < kSpellings; ++spelling) {
    const std::vector<std::uint64_t>& bits = numbers_[spelling];
    if (word < bits.size() && (bits[word] >> (number % 64)) & 1) found |= 1 << spelling;
  }
  return found;
}

// An outer nullopt means no answer is stored; an inner one is a stored answer that there is no
// such name.
std::optional<std::optional<std::string>> FolderIndex::remembered(const std::string& folded) const {
  const auto it = others_.find(folded);
  if (it == others_.end()) return std::nullopt;
  return it->second;
}

void FolderIndex::remember(const std::string& folded, std::optional<std::string> name) {
  others_[folded] = std::move(name);
}

std::optional<std::string> passOverFolder(const std::string& hostFolder, std::string_view name,
                                          FolderIndex& index) {
  std::unique_ptr<DIR, DirCloser> dir(opendir(hostFolder.c_str()));
  std::optional<std::string> best;
  if (!dir) {
    if (errno != ENOENT) failWithErrno("open folder " + hostFolder);
    index.complete();
    return best;
  }
  for (;;) {
    // readdir returns null both at the end and on an error; only errno tells them apart, so it is
    // cleared first.
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) failWithErrno("read folder " + hostFolder);
      break;
    }
    const std::string_view candidate(entry->d_name);
    index.note(candidate);
    if (candidate != name && sameFolded(candidate, name) && (!best || candidate < *best)) {
      best = std::string(candidate);
    }
  }
  index.complete();
  return best;
}

}  // namespace morvel
