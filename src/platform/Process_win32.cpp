#include "platform/Process.h"

#include <windows.h>

#include "dos/Cp437.h"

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
      // A name outside code page 437 would not come back: the system's own
      // current folder serves, through relative paths.
      const std::string named = wideToCp437(folder);
      return cp437ToWide(named) == folder ? named : ".";
    }
    folder.resize(length);
  }
}

}  // namespace morvel
