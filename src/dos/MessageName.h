#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvel {

// Messages are files named by their number's decimal digits and ".MSG",
// numbers of at most 7 digits here.
inline constexpr float kHighestMessageNumber = 9'999'999;

// The decimal digits of a message number.
std::string messageDigits(float messageNumber);

// The number's file name: its digits and ".MSG".
std::string messageFileName(float messageNumber);

// The folder (ending in a backslash), the number's digits and ".MSG".
std::string messagePath(std::string_view messagesDir, float messageNumber);

// A message name "17.MSG" as it stands in a folder, in any letter case: its
// number, and which of the eight letter cases of MSG it has, numbered in byte
// order ("MSG" 0 ... "msg" 7).
struct MessageName {
  std::uint32_t number = 0;
  int extensionCase = 0;
};

inline constexpr int kExtensionCases = 8;

// Digits without a leading zero up to the highest number, a dot and MSG in any case.
std::optional<MessageName> parseMessageName(std::string_view name);
// The name that parses back into `number` and `extensionCase`.
std::string nameWithCase(std::uint32_t number, int extensionCase);

}  // namespace morvel
