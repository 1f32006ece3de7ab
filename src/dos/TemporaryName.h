#pragma once

#include <string>
#include <string_view>

namespace morvel {

// The rewrite's temporary files: ".morvel-" and ten random letters or digits,
// then ".tmp", so that a later run can tell its own kind from anything else.
inline constexpr std::string_view kTemporaryPrefix = ".morvel-";

std::string newTemporaryName();
bool isTemporaryName(std::string_view name);

}  // namespace morvel
