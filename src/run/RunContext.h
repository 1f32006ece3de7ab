#pragma once

#include <string>

#include "run/ControlSettings.h"
#include "run/FidoAddress.h"

namespace morvel {

// The one record of a run, filled by the stages in their order.
struct RunContext {
  std::string versionText;
  std::string controlPath;
  std::string logPath;
  ControlSettings settings;
  std::string dateStamp;
  float messageNumber = 0;  // whole numbers, held in single precision
  std::string subject;
  FidoAddress origin;
  FidoAddress destination;
};

}  // namespace morvel
