#include <windows.h>

#include <cstdlib>

#include "platform/Failure.h"
#include "platform/Platform.h"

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

std::optional<std::string> SystemPlatform::commandInterpreter() {
  const char* value = std::getenv("COMSPEC");
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// The listing never starts COMSPEC here, and nothing else starts a program.
void SystemPlatform::runProgram(const std::string& program, const std::vector<std::string>&) {
  throw Failure("no program is started on Windows: " + program);
}

}  // namespace morvel
