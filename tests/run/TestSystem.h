#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/EntryState.h"

namespace morvel::testing {

// An entry's access time as far as a test may rely on it: each system's
// test support answers for itself.
std::int64_t reliableAccessTime(const EntryState& entry);

// Sets an entry's access time (nanoseconds since the epoch), keeping its
// modification time.
void setAccessTime(const std::filesystem::path& path, std::int64_t nanoseconds);

// The null device as a path a coordinator gives Morvel for the log.
const char* nullDevicePath();

}  // namespace morvel::testing
