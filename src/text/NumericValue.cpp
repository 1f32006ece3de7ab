#include "text/NumericValue.h"

#include <cstdlib>
#include <string>

namespace morvel {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isSkippedInside(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

double numericValue(std::string_view text) {
  std::size_t at = text.find_first_not_of(std::string_view(" \t\n"));
  if (at == std::string_view::npos) return 0;
  // A carriage return is skipped only inside a number, not before one.
  if (text[at] == '\r') return 0;

  // The number without its blanks, in the form strtod reads.
  std::string number;
  auto next = [&]() -> int {
    while (at < text.size() && isSkippedInside(text[at])) ++at;
    return at < text.size() ? static_cast<unsigned char>(text[at]) : -1;
  };
  if (text[at] == '+' || text[at] == '-') number += text[at++];
  bool digits = false;
  bool point = false;
  for (int c = next(); c >= 0; c = next()) {
    if (isDigit(static_cast<char>(c))) {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    number += static_cast<char>(c);
    ++at;
  }
  if (!digits) return 0;
  const int letter = next();
  if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
    ++at;
    std::string exponent = "e";
    int c = next();
    if (c == '+' || c == '-') {
      exponent += static_cast<char>(c);
      ++at;
      c = next();
    }
    bool anyDigit = false;
    bool significant = false;  // past the leading zeros
    for (; c >= 0 && isDigit(static_cast<char>(c)); c = next()) {
      // Leading zeros count for nothing; beyond a dozen digits the value is
      // zero or infinite anyway.
      const bool leadingZero = c == '0' && !significant;
      if (!leadingZero && exponent.size() < 12) exponent += static_cast<char>(c);
      if (!leadingZero) significant = true;
      anyDigit = true;
      ++at;
    }
    if (anyDigit) number += significant ? exponent : "e0";
  }
  return std::strtod(number.c_str(), nullptr);
}

}  // namespace morvel
