#pragma once

#include "check/CheckReport.h"
#include "check/ControlTraps.h"
#include "check/NetmailWalk.h"
#include "run/RunContext.h"

namespace morvel {

// The header and kludge lines that Morvel would write over the compiler's
// message, built by Morvel's own writer from `context` (settings, date stamp
// and version filled); or the header word that does not fit.
void previewMessage(RunContext context, const ControlReading& reading,
                    const CompilerMessage& message, CheckReport& report);

}  // namespace morvel
