#pragma once

#include <string>
#include <string_view>

#include "platform/FileSystem.h"
#include "text/ByteSink.h"

namespace morvel {

// What the DOS interpreter's DIR writes without switches, for the files of
// `folder` (a DOS path ending in a separator) that match `pattern` ("*.EXT"
// or "*.*"). Names that do not fit 8.3 are left out, as DOS would never see
// them; the rest are shown in upper case, in the folder's own order.
void listFolder(FileSystem& files, std::string_view folder, std::string_view pattern,
                ByteSink& sink);

// The listing into the file `target`.
void writeDirListing(FileSystem& files, std::string_view folder, std::string_view pattern,
                     std::string_view target);

// The listing as a text, for a reader that must not write a file.
std::string dirListing(FileSystem& files, std::string_view folder, std::string_view pattern);

}  // namespace morvel
