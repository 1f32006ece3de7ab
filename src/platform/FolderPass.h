#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dos/FolderIndex.h"

namespace morvel {

// Passes over a folder once: notes every entry in `index` (unless it is
// complete already) and returns the first name in byte order other than
// `name` that differs from it only in letter case. A folder that is not there
// has no names; one that cannot be read is a Failure.
std::optional<std::string> passOverFolder(const std::string& hostFolder, std::string_view name,
                                          FolderIndex& index);

}  // namespace morvel
