#include "dos/ListingCommand.h"

#include <algorithm>

namespace morvel {
namespace {

constexpr std::string_view kVerb = "dir ";
constexpr std::string_view kMessagePattern = "*.MSG";
constexpr char kRedirection = '>';

}  // namespace

std::string formatListingCommand(std::string_view folder, std::string_view target) {
  std::string command(kVerb);
  command += folder;
  command += kMessagePattern;
  command += kRedirection;
  command += target;
  return command;
}

std::optional<ListingCommand> parseListingCommand(std::string_view text) {
  const auto arrow = text.find(kRedirection);
  if (!text.starts_with(kVerb) || arrow == std::string_view::npos ||
      text.find(kRedirection, arrow + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view what = text.substr(kVerb.size(), arrow - kVerb.size());
  const std::string_view target = text.substr(arrow + 1);
  const auto separator = what.find_last_of("\\/");
  if (separator == std::string_view::npos || target.empty()) return std::nullopt;
  return ListingCommand{what.substr(0, separator + 1), what.substr(separator + 1), target};
}

bool refusedForInterpreter(std::string_view command) {
  constexpr std::string_view kRefused = "<|&\";`$";
  const bool unsafe = std::any_of(command.begin(), command.end(), [&](char c) {
    return static_cast<unsigned char>(c) < 0x20 || kRefused.find(c) != std::string_view::npos;
  });
  return unsafe || std::count(command.begin(), command.end(), kRedirection) != 1;
}

}  // namespace morvel
