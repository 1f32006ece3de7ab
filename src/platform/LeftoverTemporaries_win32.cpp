#include "platform/LeftoverTemporaries.h"

#include <windows.h>

#include "dos/DosPath.h"
#include "dos/TemporaryName.h"
#include "platform/FindFiles_win32.h"
#include "platform/WidePath_win32.h"

namespace morvel {

// No pass of the listing's is kept here: the system finds the names by
// their prefix, in any case.
std::vector<std::string> leftoverTemporaries(FileSystem&, const std::string& hostFolder) {
  std::string folder = hostFolder;
  if (folder.empty() || !isDosSeparator(folder.back())) folder += '\\';
  std::vector<std::string> found;
  forEachFound(folder + std::string(kTemporaryPrefix) + "*", [&](const WIN32_FIND_DATAW& entry) {
    const std::string name = wideToAnsi(entry.cFileName);
    if (isTemporaryName(name) && !(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      found.push_back(folder + name);
    }
  });
  return found;
}

}  // namespace morvel
