#pragma once

#include <string_view>

#include "check/CheckReport.h"
#include "platform/Platform.h"

namespace morvel {

// Checks the setup that a command tail names (Morvel's own, its log part
// optional), reading it as a run would and changing nothing on disk.
// 0 when a run would rewrite a message, 1 when it would not, and the
// report's last line says why.
int checkSetup(Platform& platform, std::string_view commandTail, CheckReport& report);

}  // namespace morvel
