/*
 * Finds the three separators once, then cuts the address from the right: first the point, then the
 * node, the net and the zone. A missing ":" or "/", or a wrong order, shows up as a negative byte
 * count, which firstBytes and lastBytes turn into AddressOutOfOrder.
 */
#include "message/SplitAddress.h"

#include <algorithm>

namespace morvel {
namespace {

using Position = long long;  // 1-based, 0 when the separator is missing

Position positionOf(std::string_view text, char separator) {
  const auto at = text.find(separator);
  return at == std::string_view::npos ? 0 : static_cast<Position>(at) + 1;
}

std::string_view firstBytes(std::string_view text, Position count) {
  if (count < 0) throw AddressOutOfOrder("address parts out of order");
  return text.substr(0, static_cast<std::size_t>(count));
}

std::string_view lastBytes(std::string_view text, Position count) {
  if (count < 0) throw AddressOutOfOrder("address parts out of order");
  return text.substr(text.size() -
                     std::min<std::size_t>(text.size(), static_cast<std::size_t>(count)));
}

}  // namespace

FidoAddress splitAddress(std::string_view address) {
  // All three positions are taken from the whole address, before any cut.
  const Position colon = positionOf(address, ':');
  const Position slash = positionOf(address, '/');
  const Position dot = positionOf(address, '.');
  const auto length = [](std::string_view text) { return static_cast<Position>(text.size()); };

  FidoAddress parts;
  parts.text = std::string(address);
  std::string_view working = address;
  // Only the point may be missing. In 2:250/12.3 the dot is at 9 of 10, so the point is the last
  // byte and 8 bytes stay.
  if (dot > 0) {
    parts.point = std::string(lastBytes(address, length(address) - dot));
    working = firstBytes(address, dot - 1);
  }
  // Cuts from the end leave the earlier positions valid in the shorter text.
  parts.node = std::string(lastBytes(working, length(working) - slash));
  // A missing "/" has position 0, which makes the count -1 and throws.
  working = firstBytes(working, slash - 1);
  parts.net = std::string(lastBytes(working, length(working) - colon));
  parts.zone = std::string(firstBytes(working, colon - 1));
  return parts;
}

}  // namespace morvel
