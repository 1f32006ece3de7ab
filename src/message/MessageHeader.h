#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "run/HeaderLayout.h"

namespace morvel {

struct RunContext;

using MessageHeader = std::array<char, HeaderField::size>;
static_assert(sizeof(MessageHeader) == 190);

// Room for the subject's text, its NUL ending the field.
inline constexpr std::size_t kSubjectRoom = 71;

// Writes a word of the header; a value that does not fit 0 to 65535 once
// split into its two bytes is a std::out_of_range.
void putHeaderWord(MessageHeader& header, std::size_t offset, double value);
void putHeaderWord(MessageHeader& header, std::size_t offset, std::string_view text);

// The header of the rewritten message, from the run's record.
MessageHeader buildHeader(const RunContext& context);

}  // namespace morvel
