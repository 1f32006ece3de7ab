#include "platform/ProcessEntry.h"

#include <windows.h>

#include <string>

#include "platform/WidePath_win32.h"

// The arguments as the C runtime split them from the wide command line, each
// turned into the ANSI code page and joined with one blank, as on the other systems.
int wmain(int argc, wchar_t** argv) {
  // A failing write is a failure for the error trap, never a dialog box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += morvel::wideToAnsi(argv[i]);
  }
  return morvel::programMain(std::move(tail));
}
