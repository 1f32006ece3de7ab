#pragma once

#include <string>

namespace morvel {

struct Run;
struct RunContext;

// The whole file: header, an empty line, then the kludge lines FMPT, TOPT,
// INTL (when the zones differ as texts) and PID, each ending CR LF.
std::string storedMessageBytes(const RunContext& context);

// Replaces the compiler's message with the rewritten one, all at once.
void writeStoredMessage(Run& run);

}  // namespace morvel
