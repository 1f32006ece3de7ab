#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvel {

// The names of one folder, for finding a name that differs only in letter
// case. Kept compact: one busy netmail folder holds a hundred thousand names.
class FolderIndex {
 public:
  // Reads the folder; one that is not there gives an empty index, one that
  // cannot be read a Failure.
  static FolderIndex read(const std::string& hostFolder);

  // The first name in byte order that folds to the same text as `name`.
  std::optional<std::string> find(std::string_view name) const;

  // Changes the program made itself, so that the index stays true.
  void added(std::string_view name);
  void removed(std::string_view name);

 private:
  std::string_view nameAt(std::uint32_t offset) const;

  std::string names_;                  // NUL-separated, as read
  std::vector<std::uint32_t> sorted_;  // offsets, by folded name then name
  std::vector<std::string> added_;
  std::vector<std::string> removed_;
};

}  // namespace morvel
