#include <windows.h>

#include "platform/Failure.h"
#include "platform/Platform.h"

namespace morvel {

SystemPlatform::SystemPlatform(std::string currentFolder) : files_(std::move(currentFolder)) {}

ClockReading SystemPlatform::readClock() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  return ClockReading{local.wYear,   local.wMonth,  local.wDay,
                      local.wHour,   local.wMinute, local.wSecond,
                      local.wMilliseconds / 10};
}

// Windows always sets COMSPEC, to cmd.exe, whose DIR writes dates first: the
// folder scan would read them as message numbers. The built-in listing is
// the one that fits.
std::optional<std::string> SystemPlatform::commandInterpreter() {
  return std::nullopt;
}

void SystemPlatform::runProgram(const std::string& program, const std::vector<std::string>&) {
  throw Failure("no program is started on Windows: " + program);
}

}  // namespace morvel
