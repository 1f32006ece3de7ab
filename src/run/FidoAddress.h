#pragma once

#include <string>

namespace morvel {

// An address cut into its texts; nothing is checked or converted.
struct FidoAddress {
  std::string text;  // the whole address as given
  std::string zone;
  std::string net;
  std::string node;
  std::string point;
};

}  // namespace morvel
