#include "platform/ProcessEntry.h"

#include <csignal>
#include <string>

int main(int argc, char** argv) {
  // A reader that goes away, or a file-size limit, must not end the run half
  // way: the failing write goes to the error trap like any other.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return morvel::programMain(std::move(tail));
}
