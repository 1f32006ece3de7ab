#include "platform/SystemPlatform.h"

#include <windows.h>

#include "text/Failure.h"

namespace morvel {

SystemPlatform::SystemPlatform(std::string currentFolder) : files_(std::move(currentFolder)) {}

ClockReading SystemPlatform::readClock() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  return ClockReading{local.wYear,
                      local.wMonth,
                      local.wDay,
                      local.wHour,
                      local.wMinute,
                      local.wSecond,
                      local.wMilliseconds / 10};
}

// Windows sets COMSPEC always, to cmd.exe, whose DIR puts the date first,
// where the scan reads message numbers: the built-in stand-in lists here.
std::optional<std::string> SystemPlatform::commandInterpreter() {
  return std::nullopt;
}

// The listing never starts COMSPEC here, and nothing else starts a program.
void SystemPlatform::runProgram(const std::string& program, const std::vector<std::string>&) {
  throw Failure("no program is started on Windows: " + program);
}

bool SystemPlatform::canStart(const std::string&) {
  return false;
}

}  // namespace morvel
