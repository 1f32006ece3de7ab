/* Keeps files open from another process: says "holding" once they are, and
   lets them go when stdin closes. With one path, a log, as a log viewer and a
   logging tool keep it through the C runtime: once for appending, once for
   reading. Otherwise pairs of what and where:
     pipe FOLDER   the named pipe that was the folder's lock
     plant FILE    the file made (or opened) and kept open, shared, unlocked
     lock FILE     the file opened as a run opens a folder's lock file, locked
     grab FILE     the file there opened only to read, and locked */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#define SHARE_ALL (FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)

static HANDLE oldPipe(const char* folder) {
  BY_HANDLE_FILE_INFORMATION information;
  char name[80];
  BOOL told;
  HANDLE opened = CreateFileA(folder, FILE_READ_ATTRIBUTES, SHARE_ALL, NULL, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, NULL);
  if (opened == INVALID_HANDLE_VALUE) return opened;
  told = GetFileInformationByHandle(opened, &information);
  CloseHandle(opened);
  if (!told) return INVALID_HANDLE_VALUE;
  snprintf(name, sizeof name, "\\\\.\\pipe\\morvel-%08lx-%08lx%08lx",
           information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow);
  return CreateNamedPipeA(name, PIPE_ACCESS_INBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE,
                          PIPE_TYPE_BYTE | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 0, 0, NULL);
}

static HANDLE hold(const char* what, const char* path) {
  OVERLAPPED whole = {0};
  HANDLE file;
  if (!strcmp(what, "pipe")) return oldPipe(path);
  if (!strcmp(what, "plant")) {
    return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, SHARE_ALL, NULL, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, NULL);
  }
  if (!strcmp(what, "lock")) {
    file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE | DELETE, SHARE_ALL, NULL, OPEN_ALWAYS,
                       FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_HIDDEN, NULL);
  } else if (!strcmp(what, "grab")) {
    file = CreateFileA(path, GENERIC_READ, SHARE_ALL, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       NULL);
  } else {
    return INVALID_HANDLE_VALUE;
  }
  if (file != INVALID_HANDLE_VALUE &&
      !LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                  &whole)) {
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

int main(int argc, char** argv) {
  FILE* appending = NULL;
  FILE* reading = NULL;
  HANDLE held[8];
  int count = 0, i;
  if (argc == 2) {
    appending = fopen(argv[1], "a");
    reading = fopen(argv[1], "r");
    if (!appending || !reading) return 1;
  } else {
    if (argc < 3 || argc % 2 == 0 || argc > 17) return 2;
    for (i = 1; i < argc; i += 2, ++count) {
      held[count] = hold(argv[i], argv[i + 1]);
      if (held[count] == INVALID_HANDLE_VALUE) {
        printf("refused %s %s: error %lu\n", argv[i], argv[i + 1], GetLastError());
        return 1;
      }
    }
  }
  puts("holding");
  fflush(stdout);
  while (getchar() != EOF) {
  }
  for (i = 0; i < count; ++i) CloseHandle(held[i]);
  if (reading) fclose(reading);
  if (appending) fclose(appending);
  return 0;
}
