#pragma once

#include <string>
#include <string_view>

namespace morvel {

// Message numbers name files of at most 7 digits here.
inline constexpr float kHighestMessageNumber = 9'999'999;

// The decimal digits of a message number.
std::string messageDigits(float messageNumber);

// The folder (ending in a backslash), the number's digits and ".MSG".
std::string messagePath(std::string_view messagesDir, float messageNumber);

}  // namespace morvel
