#pragma once

#include <cstdio>
#include <cstdlib>

// A property the fuzzed code must keep; breaking it is a crash for libFuzzer.
inline void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}
