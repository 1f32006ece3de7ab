/* Faults for the built binary, preloaded by the faults_*_test.sh scripts and
 * stopped_run_test.sh. Everything is steered by the environment:
 *   FAULT_NAME   the file or folder name the faults are for (letter case
 *                ignored; a trailing * matches any name that begins so)
 *   FAULT_OP     one or more of these, separated by commas:
 *                lookup: the FAULT_NTH-th lookup by that name (stat, open,
 *                opendir and kin; every one when FAULT_NTH is unset) fails
 *                with EIO
 *                write, fsync, close: that call fails with EIO on a file
 *                opened by that name (close closes it first)
 *                kill-at-fsync: SIGKILL at the flush of such a file
 *                stop-at-write: SIGSTOP at the first write of such a file
 *                stop-at-flock: SIGSTOP before the first lock of such a file
 *                flock, fchmod: that call fails on such a file (a folder
 *                too) with the errno FAULT_ERRNO, a number
 *                link-after-unlink: once that name is deleted, FAULT_TARGET
 *                is hard-linked in its place
 *   FAULT_FIRED  a file created when a fault has struck
 *   FAULT_WRITES a file that gets a line for every open with write access
 *                of anything but a regular file or a folder
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

int __open_2(const char *path, int flags);
int __open64_2(const char *path, int flags);
int __openat_2(int dir, const char *path, int flags);

#define MAX_FDS 4096
static char marked[MAX_FDS];
static long lookups;

static const char *env(const char *name) {
  const char *value = getenv(name);
  return value && *value ? value : NULL;
}

/* FAULT_OP may name several, separated by commas. */
static int op_is(const char *op) {
  const char *value = env("FAULT_OP");
  const size_t length = strlen(op);
  while (value) {
    if (strncmp(value, op, length) == 0 && (value[length] == ',' || value[length] == '\0')) return 1;
    value = strchr(value, ',');
    if (value) ++value;
  }
  return 0;
}

static const char *base_of(const char *path) {
  const char *slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

/* /proc/self/fd/N names what descriptor N names. */
static int names_marked_fd(const char *path) {
  if (strncmp(path, "/proc/self/fd/", 14) != 0) return 0;
  const int fd = atoi(path + 14);
  return fd >= 0 && fd < MAX_FDS && marked[fd];
}

static int matches(const char *path) {
  const char *name = env("FAULT_NAME");
  if (!name || !path) return 0;
  if (names_marked_fd(path)) return 1;
  const char *base = base_of(path);
  const size_t length = strlen(name);
  if (length > 0 && name[length - 1] == '*') return strncasecmp(base, name, length - 1) == 0;
  return strcasecmp(base, name) == 0;
}

static void fired(void) {
  const char *file = env("FAULT_FIRED");
  if (file) close((int)syscall(SYS_openat, AT_FDCWD, file, O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
}

/* Whether this lookup of `path` is the one to fail. */
static int fail_lookup(const char *path) {
  if (!op_is("lookup") || !matches(path)) return 0;
  ++lookups;
  const char *nth = env("FAULT_NTH");
  if (nth && atol(nth) != lookups) return 0;
  fired();
  errno = EIO;
  return 1;
}

static void note_write_open(int fd, int flags, const char *path) {
  const char *file = env("FAULT_WRITES");
  if (!file || fd < 0 || (flags & O_PATH) || (flags & O_ACCMODE) == O_RDONLY) return;
  struct stat st;
  if (syscall(SYS_fstat, fd, &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return;
  const int out = (int)syscall(SYS_openat, AT_FDCWD, file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                               0644);
  if (out < 0) return;
  char line[4200];
  const int n = snprintf(line, sizeof line, "%s mode %o\n", path, (unsigned)st.st_mode);
  if (n > 0) syscall(SYS_write, out, line, (size_t)n);
  close(out);
}

static int opened(int fd, int flags, const char *path) {
  if (fd >= 0 && fd < MAX_FDS) marked[fd] = (char)matches(path);
  note_write_open(fd, flags, path);
  return fd;
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static mode_t mode_of(int flags, va_list args) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(args, int) : 0;
}

int open(const char *path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  if (fail_lookup(path)) return -1;
  return opened(REAL(open)(path, flags, mode), flags, path);
}
int open64(const char *path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  if (fail_lookup(path)) return -1;
  return opened(REAL(open64)(path, flags, mode), flags, path);
}
int openat(int dir, const char *path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  if (fail_lookup(path)) return -1;
  return opened(REAL(openat)(dir, path, flags, mode), flags, path);
}
int openat64(int dir, const char *path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  if (fail_lookup(path)) return -1;
  return opened(REAL(openat64)(dir, path, flags, mode), flags, path);
}

/* What a fortified build calls when the flags are not known when compiling. */
int __open_2(const char *path, int flags) {
  if (fail_lookup(path)) return -1;
  return opened(REAL(__open_2)(path, flags), flags, path);
}
int __open64_2(const char *path, int flags) {
  if (fail_lookup(path)) return -1;
  return opened(REAL(__open64_2)(path, flags), flags, path);
}
int __openat_2(int dir, const char *path, int flags) {
  if (fail_lookup(path)) return -1;
  return opened(REAL(__openat_2)(dir, path, flags), flags, path);
}

int stat(const char *path, struct stat *st) {
  return fail_lookup(path) ? -1 : REAL(stat)(path, st);
}
int lstat(const char *path, struct stat *st) {
  return fail_lookup(path) ? -1 : REAL(lstat)(path, st);
}
int fstatat(int dir, const char *path, struct stat *st, int flags) {
  return fail_lookup(path) ? -1 : REAL(fstatat)(dir, path, st, flags);
}
int stat64(const char *path, struct stat64 *st) {
  return fail_lookup(path) ? -1 : REAL(stat64)(path, st);
}
int lstat64(const char *path, struct stat64 *st) {
  return fail_lookup(path) ? -1 : REAL(lstat64)(path, st);
}
int fstatat64(int dir, const char *path, struct stat64 *st, int flags) {
  return fail_lookup(path) ? -1 : REAL(fstatat64)(dir, path, st, flags);
}
int statx(int dir, const char *path, int flags, unsigned mask, struct statx *st) {
  return fail_lookup(path) ? -1 : REAL(statx)(dir, path, flags, mask, st);
}
int access(const char *path, int mode) {
  return fail_lookup(path) ? -1 : REAL(access)(path, mode);
}
DIR *opendir(const char *path) {
  return fail_lookup(path) ? NULL : REAL(opendir)(path);
}

static int fails_on(int fd, const char *op) {
  if (fd < 0 || fd >= MAX_FDS || !marked[fd] || !op_is(op)) return 0;
  fired();
  errno = EIO;
  return 1;
}

int dup(int fd) {
  const int copy = REAL(dup)(fd);
  if (copy >= 0 && copy < MAX_FDS && fd >= 0 && fd < MAX_FDS) marked[copy] = marked[fd];
  return copy;
}
static int refused(int fd, const char *op) {
  if (fd < 0 || fd >= MAX_FDS || !marked[fd] || !op_is(op) || !env("FAULT_ERRNO")) return 0;
  fired();
  errno = atoi(env("FAULT_ERRNO"));
  return 1;
}
int flock(int fd, int operation) {
  static int stopped;
  if (fd >= 0 && fd < MAX_FDS && marked[fd] && op_is("stop-at-flock") && !stopped) {
    stopped = 1;
    fired();
    raise(SIGSTOP);
  }
  return refused(fd, "flock") ? -1 : REAL(flock)(fd, operation);
}
int fchmod(int fd, mode_t mode) {
  return refused(fd, "fchmod") ? -1 : REAL(fchmod)(fd, mode);
}
static void stop_at_write(int fd) {
  static int stopped;
  if (fd < 0 || fd >= MAX_FDS || !marked[fd] || !op_is("stop-at-write") || stopped) return;
  stopped = 1;
  fired();
  raise(SIGSTOP);
}

ssize_t write(int fd, const void *bytes, size_t count) {
  return fails_on(fd, "write") ? -1 : REAL(write)(fd, bytes, count);
}
ssize_t pwrite(int fd, const void *bytes, size_t count, off_t offset) {
  stop_at_write(fd);
  return fails_on(fd, "write") ? -1 : REAL(pwrite)(fd, bytes, count, offset);
}
ssize_t pwrite64(int fd, const void *bytes, size_t count, off_t offset) {
  stop_at_write(fd);
  return fails_on(fd, "write") ? -1 : REAL(pwrite64)(fd, bytes, count, offset);
}
int fsync(int fd) {
  if (fd >= 0 && fd < MAX_FDS && marked[fd] && op_is("kill-at-fsync")) {
    fired();
    raise(SIGKILL);
  }
  return fails_on(fd, "fsync") ? -1 : REAL(fsync)(fd);
}
int close(int fd) {
  const int failing = fd >= 0 && fd < MAX_FDS && marked[fd] && op_is("close");
  if (fd >= 0 && fd < MAX_FDS) marked[fd] = 0;
  const int result = REAL(close)(fd);
  if (failing && result == 0) {
    fired();
    errno = EIO;
    return -1;
  }
  return result;
}
int unlink(const char *path) {
  const int result = REAL(unlink)(path);
  const char *target = env("FAULT_TARGET");
  if (result == 0 && op_is("link-after-unlink") && matches(path) && target) {
    if (REAL(link)(target, path) == 0) fired();
  }
  return result;
}
