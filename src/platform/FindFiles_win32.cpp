/*
 * Walks a folder listing and hands each entry to a callback, turning system errors into Failures.
 * The search handle is closed on the way out whether the walk ends or throws.
 */
#include "platform/FindFiles_win32.h"

#include "platform/SystemError.h"
#include "platform/WidePath_win32.h"

namespace morvel {

void forEachFound(const std::string& pattern,
                  const std::function<void(const WIN32_FIND_DATAW&)>& visit) {
  // One buffer serves the whole walk: each FindNextFileW overwrites it, so `visit` must copy what
  // it wants to keep.
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW(widePath(pattern).c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
    failWithSystemError("read folder " + pattern);
  }
  try {
    do {
      visit(found);
    } while (FindNextFileW(search, &found));
    if (GetLastError() != ERROR_NO_MORE_FILES) failWithSystemError("read folder " + pattern);
  } catch (...) {
    FindClose(search);
    throw;
  }
  FindClose(search);
}

}  // namespace morvel
