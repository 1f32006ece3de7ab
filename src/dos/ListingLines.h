#pragma once

#include <array>
#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace morvel {

// The lines of the listing as MS-DOS 6.22's DIR writes them without switches,
// whichever way a system reads its folder.

// A file line, "17       MSG         1,234 12-22-26   9:07a" and CR LF, is
// 45 bytes unless a size overflows its 14 columns.
using FileLine = std::array<char, 64>;

// The 8.3 form of a name in upper case, blank padded as the line shows it.
struct ShortName {
  std::array<char, 8> base;
  std::array<char, 3> extension;
};

// Nothing when the name has no 8.3 form.
std::optional<ShortName> shortName(std::string_view name);

// The names that "*.EXT" or "*.*" (in any case) lists; any other pattern is a Failure.
class ListingPattern {
 public:
  explicit ListingPattern(std::string_view pattern);
  bool matches(const ShortName& name) const;

 private:
  std::array<char, 3> extension_{};
  bool any_ = false;
  bool possible_ = false;
};

// Fills the line of a file `bytes` long, last written at `local`, and
// returns its length.
std::size_t fillFileLine(FileLine& line, const ShortName& name, unsigned long long bytes,
                         const std::tm& local);

// The volume lines and "Directory of" with the folder as it was asked for.
std::string listingHeader(std::string_view folder);

inline constexpr std::string_view kFileNotFound = "File not found\r\n";

// The count, the total and the free bytes below the file lines.
std::string listingSummary(unsigned long long count, unsigned long long total,
                           unsigned long long freeBytes);

}  // namespace morvel
