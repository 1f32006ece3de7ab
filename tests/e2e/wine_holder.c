/* Keeps a file open as a log viewer and a logging tool do, through the C
   runtime: once for appending, once for reading, until stdin closes. */
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  FILE* appending = fopen(argv[1], "a");
  FILE* reading = fopen(argv[1], "r");
  if (!appending || !reading) return 1;
  puts("holding");
  fflush(stdout);
  while (getchar() != EOF) {
  }
  fclose(reading);
  fclose(appending);
  return 0;
}
