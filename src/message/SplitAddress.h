#pragma once

#include <string_view>

#include "run/FidoAddress.h"
#include "text/Failure.h"

namespace morvel {

// The separators of an address missing or not in the order ":", "/", ".".
class AddressOutOfOrder : public Failure {
 public:
  using Failure::Failure;
};

// Cuts zone:net/node.point at the first ":", "/" and "." of the whole text,
// or throws AddressOutOfOrder.
FidoAddress splitAddress(std::string_view address);

}  // namespace morvel
