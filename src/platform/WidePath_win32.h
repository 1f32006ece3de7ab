#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvel {

// Names and the command tail are bytes of the system's ANSI code page, the
// one the compiler's Windows build reads and writes its control file in. A
// character that the code page lacks becomes "?", which no path may hold.
std::wstring ansiToWide(std::string_view text);
std::string wideToAnsi(std::wstring_view text);

// A host path as the wide calls are to get it: made whole as the system
// would (current folder, "." and ".."), a device name left as the system
// reads it, and one past the old 260-character limit given the "\\?\" form
// ("\\?\UNC\" for a share), which no limit stops.
std::wstring widePath(const std::string& hostPath);

// The device that a host path names where the system reads its last name as
// one ("NUL", "CON", "COM1", "PRN.TXT" ...): its name, "NUL" and the like.
std::optional<std::wstring> deviceNamed(const std::string& hostPath);
bool isNullDevice(const std::wstring& device);

}  // namespace morvel
