#include "dos/TemporaryName.h"

#include <random>

namespace morvel {
namespace {

constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kTemporaryDigits = 10;
constexpr std::string_view kTemporaryAlphabet = "0123456789abcdefghijklmnopqrstuvwxyz";

}  // namespace

std::string newTemporaryName() {
  std::random_device random;
  std::string name(kTemporaryPrefix);
  for (std::size_t i = 0; i < kTemporaryDigits; ++i) {
    name += kTemporaryAlphabet[random() % kTemporaryAlphabet.size()];
  }
  return name + std::string(kTemporarySuffix);
}

bool isTemporaryName(std::string_view name) {
  if (name.size() != kTemporaryPrefix.size() + kTemporaryDigits + kTemporarySuffix.size() ||
      !name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) {
    return false;
  }
  const std::string_view digits = name.substr(kTemporaryPrefix.size(), kTemporaryDigits);
  return digits.find_first_not_of(kTemporaryAlphabet) == std::string_view::npos;
}

}  // namespace morvel
