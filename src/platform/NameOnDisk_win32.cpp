/*
 * Looks a path up in its folder to learn how its last name is really spelt. Any failed search, not
 * just a missing file, gives the path back unchanged.
 */
#include "platform/NameOnDisk_win32.h"

#include <windows.h>

#include "platform/WidePath_win32.h"

namespace morvel {

std::string nameOnDisk(const std::string& hostPath) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW(widePath(hostPath).c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return hostPath;
  FindClose(search);
  // The colon counts too, so C:NOTE.TXT keeps its C: prefix. Folders above the last name stay as
  // the caller spelt them.
  const auto separator = hostPath.find_last_of("\\/:");
  const std::string folder =
      separator == std::string::npos ? "" : hostPath.substr(0, separator + 1);
  return folder + wideToAnsi(found.cFileName);
}

}  // namespace morvel
