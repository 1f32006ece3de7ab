#pragma once

#include <string_view>

#include "platform/FileSystem.h"

namespace morvel {

// What the DOS interpreter's DIR writes without switches, for the files of
// `folder` (a DOS path ending in a separator) that match `pattern` ("*.EXT"
// or "*.*"), into the file `target`. Names that do not fit 8.3 are left out,
// as DOS would never see them; the rest are shown in upper case, in the
// folder's own order.
void writeDirListing(FileSystem& files, std::string_view folder, std::string_view pattern,
                     std::string_view target);

}  // namespace morvel
