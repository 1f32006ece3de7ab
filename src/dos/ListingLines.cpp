#include "dos/ListingLines.h"

#include <algorithm>
#include <cstdio>

#include "text/Failure.h"
#include "text/Text.h"

namespace morvel {
namespace {

bool fitsDosName(unsigned char c) {
  if (c <= 0x20 || c == 0x7F) return false;
  return std::string_view("\"*+,/:;<=>?[\\]|.").find(static_cast<char>(c)) ==
         std::string_view::npos;
}

template <std::size_t N>
bool padded(std::string_view part, std::array<char, N>& field) {
  if (part.size() > N) return false;
  // Blanks first, so that a short part keeps them on its right and an empty extension becomes
  // three blanks.
  field.fill(' ');
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (!fitsDosName(static_cast<unsigned char>(part[i]))) return false;
    field[i] = upperCased(part[i]);
  }
  return true;
}

// Writes `value` with thousands commas so that it ends just before `end`; returns its start.
char* withCommas(char* end, unsigned long long value) {
  // Works from the last digit backwards: 1234 puts down 4, 3, 2, then a comma before the 1. The
  // loop body runs once even for 0, giving "0".
  int digits = 0;
  do {
    if (digits > 0 && digits % 3 == 0) *--end = ',';
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
    ++digits;
  } while (value != 0);
  return end;
}

std::string withCommas(unsigned long long value) {
  // The largest 64-bit value takes 20 digits and 6 commas, 26 bytes in all.
  char digits[32];
  char* const end = digits + sizeof digits;
  return std::string(withCommas(end, value), end);
}

void twoDigits(char* at, int value) {
  at[0] = static_cast<char>('0' + value / 10 % 10);
  at[1] = static_cast<char>('0' + value % 10);
}

}  // namespace

std::optional<ShortName> shortName(std::string_view name) {
  const auto dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  // Refuses ".MSG" for its empty base and "NAME." for its empty extension; "NAME" without a dot
  // passes.
  if (base.empty() || (dot != std::string_view::npos && extension.empty())) return std::nullopt;
  ShortName shown{};
  if (!padded(base, shown.base) || !padded(extension, shown.extension)) return std::nullopt;
  return shown;
}

ListingPattern::ListingPattern(std::string_view pattern) {
  const std::string wanted = upperCased(pattern);
  // Five characters are "*." and a three-letter extension. "*." alone is accepted and matches the
  // names without an extension.
  if (!wanted.starts_with("*.") || wanted.size() > 5) throw Failure("unknown pattern");
  any_ = wanted == "*.*";
  // An extension no 8.3 name can have matches nothing.
  possible_ = padded(std::string_view(wanted).substr(2), extension_);
}

bool ListingPattern::matches(const ShortName& name) const {
  return any_ || (possible_ && name.extension == extension_);
}

std::size_t fillFileLine(FileLine& line, const ShortName& name, unsigned long long bytes,
                         const std::tm& local) {
  char* at = std::copy(name.base.begin(), name.base.end(), line.data());
  *at++ = ' ';
  at = std::copy(name.extension.begin(), name.extension.end(), at);

  char digits[32];
  char* const digitsEnd = digits + sizeof digits;
  const char* size = withCommas(digitsEnd, bytes);
  // Right-aligns the size in 14 columns: "1,234" gets 9 blanks. A longer size gets none and pushes
  // the rest of the line to the right, which the 64-byte line has room for.
  at = std::fill_n(at, std::max<std::ptrdiff_t>(0, 14 - (digitsEnd - size)), ' ');
  at = std::copy(size, static_cast<const char*>(digitsEnd), at);

  *at++ = ' ';
  if (local.tm_year >= 0) {
    twoDigits(at, local.tm_mon + 1);
    at[2] = '-';
    twoDigits(at + 3, local.tm_mday);
    at[5] = '-';
    twoDigits(at + 6, local.tm_year % 100);
    at += 8;
  } else {  // before 1900, the year comes out with its sign
    char date[16];
    const int n = std::snprintf(date, sizeof date, "%02d-%02d-%02d", local.tm_mon + 1,
                                local.tm_mday, local.tm_year % 100);
    at = std::copy(date, date + n, at);
  }
  // Twelve-hour clock: hour 0 shows as 12 with 'a', 12 as 12 with 'p', and 13 as 1 with 'p'.
  const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  at = std::fill_n(at, 2, ' ');
  *at++ = hour >= 10 ? static_cast<char>('0' + hour / 10) : ' ';
  *at++ = static_cast<char>('0' + hour % 10);
  *at++ = ':';
  twoDigits(at, local.tm_min);
  at[2] = local.tm_hour < 12 ? 'a' : 'p';
  at[3] = '\r';
  at[4] = '\n';
  return static_cast<std::size_t>(at + 5 - line.data());
}

std::string listingHeader(std::string_view folder) {
  std::string shown = upperCased(folder);
  while (shown.size() > 1 && (shown.back() == '\\' || shown.back() == '/')) shown.pop_back();
  // The loop above turns "C:\" into "C:", so a bare drive gets its backslash back here; an empty
  // folder shows as "\".
  if (shown.empty() || shown.back() == ':') shown += '\\';
  return " Volume in drive C has no label\r\n"
         " Volume Serial Number is 0000-0000\r\n"
         " Directory of " +
         shown + "\r\n\r\n";
}

std::string listingSummary(unsigned long long count, unsigned long long total,
                           unsigned long long freeBytes) {
  char summary[160];
  std::snprintf(summary, sizeof summary, "%9llu file(s) %14s bytes\r\n%32s bytes free\r\n", count,
                withCommas(total).c_str(), withCommas(freeBytes).c_str());
  return summary;
}

}  // namespace morvel
