/*
 * Ignores the write signals first, then hands programMain the arguments joined by single blanks.
 */
#include "platform/ProcessEntry.h"

#include <string>

#include "platform/Process.h"

int main(int argc, char** argv) {
  morvel::keepRunningOnFailedWrites();
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return morvel::programMain(std::move(tail));
}
