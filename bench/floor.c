/* The least a listing and a walk can cost, in plain C, for bench/run to time
 * Morvel against.
 *
 *   floor list FOLDER LISTING    DIR's listing of FOLDER's *.MSG into LISTING,
 *                                then LISTING deleted again
 *   floor walk FOLDER HIGH EXT   the walk down from HIGH: each number's file
 *                                (digits, a dot, EXT as spelt on disk) touched,
 *                                an empty one deleted, the first line searched
 *                                for MAKENL; prints the number and subject found
 *
 * Both work on the folder's descriptor. The listing's bytes are the ones
 * Morvel's built-in DIR writes; the walk's opens, tests and deletions are the
 * ones Morvel's walk makes. Nothing else is done: no case-ignoring names, no
 * screen, no log, no rewrite.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

static void die(const char *what) {
  perror(what);
  exit(1);
}

/* The listing's output buffer. */
static char out[1 << 16];
static size_t used;
static int outFd;

static void flushOut(void) {
  size_t done = 0;
  while (done < used) {
    ssize_t n = write(outFd, out + done, used - done);
    if (n <= 0) die("write");
    done += (size_t)n;
  }
  used = 0;
}

static void put(const char *bytes, size_t n) {
  if (used + n > sizeof out) flushOut();
  memcpy(out + used, bytes, n);
  used += n;
}

static int fitsDos(unsigned char c) {
  return c > 0x20 && c != 0x7F && !strchr("\"*+,/:;<=>?[\\]|.", c);
}

/* Writes VALUE right-aligned in WIDTH columns with thousands commas. */
static char *grouped(char *end, unsigned long long value, int width) {
  char *p = end;
  int digits = 0;
  do {
    if (digits > 0 && digits % 3 == 0) *--p = ',';
    *--p = (char)('0' + value % 10);
    value /= 10;
    ++digits;
  } while (value);
  while (end - p < width) *--p = ' ';
  return p;
}

static void two(char *at, int value) {
  at[0] = (char)('0' + value / 10 % 10);
  at[1] = (char)('0' + value % 10);
}

static int list(const char *folder, const char *target) {
  outFd = open(target, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (outFd < 0) die(target);
  char head[4200];
  int n = snprintf(head, sizeof head,
                   " Volume in drive C has no label\r\n Volume Serial Number is 0000-0000\r\n"
                   " Directory of %s\r\n\r\n",
                   folder);
  put(head, (size_t)n);

  DIR *dir = opendir(folder);
  if (!dir) die(folder);
  unsigned long long count = 0, total = 0;
  struct dirent *entry;
  while ((entry = readdir(dir))) {
    const char *name = entry->d_name;
    const char *dot = strchr(name, '.');
    size_t base = dot ? (size_t)(dot - name) : strlen(name);
    if (!dot || base == 0 || base > 8 || strlen(dot + 1) != 3) continue;
    int fits = 1;
    for (const char *p = name; *p && fits; ++p) fits = p == dot || fitsDos((unsigned char)*p);
    if (!fits || (dot[1] | 0x20) != 'm' || (dot[2] | 0x20) != 's' || (dot[3] | 0x20) != 'g') {
      continue;
    }
    struct stat st;
    if (fstatat(dirfd(dir), name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;

    /* "17       MSG         1,234 12-22-26   9:07a" and CR LF: 45 bytes. */
    char line[64];
    memset(line, ' ', 45);
    for (size_t i = 0; i < base; ++i) {
      char c = name[i];
      line[i] = c >= 'a' && c <= 'z' ? (char)(c - 32) : c;
    }
    memcpy(line + 9, "MSG", 3);
    char digits[32];
    char *size = grouped(digits + sizeof digits, (unsigned long long)st.st_size, 14);
    memcpy(line + 12, size, (size_t)(digits + sizeof digits - size));
    struct tm local;
    localtime_r(&st.st_mtime, &local);
    two(line + 27, local.tm_mon + 1);
    line[29] = '-';
    two(line + 30, local.tm_mday);
    line[32] = '-';
    two(line + 33, local.tm_year % 100);
    int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    if (hour >= 10) line[37] = (char)('0' + hour / 10);
    line[38] = (char)('0' + hour % 10);
    line[39] = ':';
    two(line + 40, local.tm_min);
    line[42] = local.tm_hour < 12 ? 'a' : 'p';
    line[43] = '\r';
    line[44] = '\n';
    put(line, 45);
    ++count;
    total += (unsigned long long)st.st_size;
  }
  if (count == 0) {
    put("File not found\r\n", 16);
  } else {
    struct statvfs fs;
    unsigned long long free = 0;
    if (fstatvfs(dirfd(dir), &fs) == 0) free = (unsigned long long)fs.f_bavail * fs.f_frsize;
    char a[32], b[64], summary[160];
    char *files = grouped(a + sizeof a - 1, total, 14);
    a[sizeof a - 1] = 0;
    char *bytesFree = grouped(b + sizeof b - 1, free, 32);
    b[sizeof b - 1] = 0;
    n = snprintf(summary, sizeof summary, "%9llu file(s) %s bytes\r\n%s bytes free\r\n", count,
                 files, bytesFree);
    put(summary, (size_t)n);
  }
  closedir(dir);
  flushOut();
  if (close(outFd) != 0) die("close");
  if (unlink(target) != 0) die("unlink");
  return 0;
}

static int walk(const char *folder, long high, const char *extension) {
  int dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) die(folder);
  char name[32];
  for (long number = high; number > 0; --number) {
    snprintf(name, sizeof name, "%ld.%s", number, extension);
    /* A missing number: made, and unmade at once. */
    int fd = openat(dir, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      if (unlinkat(dir, name, 0) != 0) die("unlinkat");
      continue;
    }
    if (errno != EEXIST) die(name);
    fd = openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) die(name);
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) die(name);
    if (faccessat(dir, name, W_OK, AT_EACCESS) != 0) die(name);
    if (st.st_size == 0) {
      close(fd);
      if (unlinkat(dir, name, 0) != 0) die("unlinkat");
      continue;
    }
    char start[32767];
    ssize_t got = pread(fd, start, sizeof start, 0);
    close(fd);
    if (got < 0) die("pread");
    int found = 0;
    for (ssize_t i = 0; i < got && start[i] != '\r' && start[i] != 0x1A && !found; ++i) {
      found = i + 6 <= got && strncasecmp(start + i, "MAKENL", 6) == 0 &&
              !memchr(start + i, '\r', 6) && !memchr(start + i, 0x1A, 6);
    }
    if (!found) continue;
    ssize_t end = 72;
    while (end < got && start[end] != 0) ++end;
    printf("%ld %.*s\n", number, (int)(end > 72 ? end - 72 : 0), start + 72);
    return 0;
  }
  puts("none");
  return 0;
}

int main(int argc, char **argv) {
  if (argc == 4 && strcmp(argv[1], "list") == 0) return list(argv[2], argv[3]);
  if (argc == 5 && strcmp(argv[1], "walk") == 0) return walk(argv[2], atol(argv[3]), argv[4]);
  fprintf(stderr, "usage: floor list FOLDER LISTING | floor walk FOLDER HIGH EXT\n");
  return 2;
}
