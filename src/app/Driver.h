#pragma once

namespace morvel {

struct Run;

// The configuration and discovery stage: command line, control file, date
// stamp, folder scan, compiler message. Returns only when the message and
// its subject were found.
void prepareRun(Run& run);

// Splits both addresses and writes the message.
void composeMessage(Run& run);

// The whole run. Every way of ending comes back here: it never throws, and
// the process always exits 0.
void runMorvel(Run& run);

}  // namespace morvel
