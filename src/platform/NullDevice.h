#pragma once

#include <string_view>

namespace morvel {

// The null device as a coordinator names it for the log: a log path that
// takes an entry and keeps nothing.
std::string_view nullDevicePath();

}  // namespace morvel
