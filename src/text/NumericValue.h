#pragma once

#include <string_view>

namespace morvel {

// The number at the start of a text, read as BASIC's VAL reads it: leading
// blanks, tabs and LFs skipped, blanks inside the number too; an optional
// sign, digits with one decimal point, an exponent with E or D. 0 when no
// digit comes first.
double numericValue(std::string_view text);

}  // namespace morvel
