#include "platform/Process.h"

#include <windows.h>

#include "platform/WidePath_win32.h"

namespace morvel {

// A failing write comes back as an error here; there is no signal to ignore.
void keepRunningOnFailedWrites() {}

std::string currentFolder() {
  std::wstring folder(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
    if (length == 0) return ".";
    if (length < folder.size()) {
      folder.resize(length);
      // A name outside the ANSI code page would not come back: the system's own
      // current folder serves, through relative paths.
      const std::string named = wideToAnsi(folder);
      return ansiToWide(named) == folder ? named : ".";
    }
    folder.resize(length);
  }
}

}  // namespace morvel
