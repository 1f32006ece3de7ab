#pragma once

#include <string>
#include <string_view>

namespace morvel {

// An address cut into its texts; nothing is checked or converted.
struct FidoAddress {
  std::string text;  // the whole address as given
  std::string zone;
  std::string net;
  std::string node;
  std::string point;
};

// Cuts zone:net/node.point at the first ":", "/" and "." of the whole text.
// Throws std::invalid_argument when they do not stand in that order.
FidoAddress splitAddress(std::string_view address);

}  // namespace morvel
