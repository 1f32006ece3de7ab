#pragma once

#include <string_view>

#include "run/FidoAddress.h"

namespace morvel {

// Cuts zone:net/node.point at the first ":", "/" and "." of the whole text.
// Throws std::invalid_argument when they do not stand in that order.
FidoAddress splitAddress(std::string_view address);

}  // namespace morvel
