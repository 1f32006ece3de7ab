#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "check/CheckReport.h"
#include "check/ControlTraps.h"
#include "run/RunContext.h"

namespace morvel {

// The header and kludge lines that the run wrote over the compiler's message
// at `path`, read back from its bytes, with the run's record beside them.
void previewMessage(const RunContext& context, std::string_view written, const std::string& path,
                    CheckReport& report);

// A word of a stored message's header, low byte first; 0 past the bytes.
unsigned headerWord(std::string_view bytes, std::size_t offset);
// A text field of a stored message's header, up to its NUL.
std::string headerText(std::string_view bytes, std::size_t offset, std::size_t width);

// Each header word that the addresses of `context`'s settings do not fit,
// with the control file's line it comes from.
void nameWordsThatDoNotFit(RunContext context, const ControlReading& reading, CheckReport& report);

}  // namespace morvel
