#include "dos/MessageName.h"

#include "text/Text.h"

namespace morvel {
namespace {

constexpr std::string_view kExtension = ".MSG";
constexpr std::size_t kMostDigits = 7;  // of kHighestMessageNumber

}  // namespace

std::string messageDigits(float messageNumber) {
  // The cast drops any fraction; a float holds every whole number of up to 7 digits exactly.
  return std::to_string(static_cast<long long>(messageNumber));
}

std::string messageFileName(float messageNumber) {
  return messageDigits(messageNumber) + std::string(kExtension);
}

std::string messagePath(std::string_view messagesDir, float messageNumber) {
  return std::string(messagesDir) + messageFileName(messageNumber);
}

std::optional<MessageName> parseMessageName(std::string_view name) {
  if (name.size() <= kExtension.size() || name.size() > kMostDigits + kExtension.size()) {
    return std::nullopt;
  }
  const std::string_view digits = name.substr(0, name.size() - kExtension.size());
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
    parsed.extensionCase |= 1 << (kExtension.size() - 1 - i);
  }
  return parsed;
}

std::string nameWithCase(std::uint32_t number, int extensionCase) {
  std::string name = std::to_string(number) + std::string(kExtension);
  for (std::size_t letter = 0; letter < 3; ++letter) {
    if (extensionCase & (4 >> letter)) name[name.size() - 3 + letter] += 'a' - 'A';
  }
  return name;
}

}  // namespace morvel
