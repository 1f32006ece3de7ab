#pragma once

namespace morvel {

// The system this build is for, for the few cases that only one system has
// (mode bits, links, FIFOs; the read-only attribute, drive letters).
#ifdef _WIN32
inline constexpr bool kOnWindows = true;
#else
inline constexpr bool kOnWindows = false;
#endif

}  // namespace morvel
