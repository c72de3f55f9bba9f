// Preloaded into the game by the crash-kill test (never part of the game): counts the calls that
// write or sync the preference database and its journal, and can SIGKILL the game just before the
// N-th of them, so a kill lands at the moment of each write.
//
//   LONGSHOT_KILL_AT=N      kill just before the N-th write or sync of a prefs.db* file
//   LONGSHOT_WRITE_COUNT=F  at exit, write the number of such calls into file F
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static long killAt = -1;
static long calls = 0;
static const char* countFile = NULL;

static void WriteCount(void) {
    if (!countFile) return;
    FILE* f = fopen(countFile, "w");
    if (!f) return;
    fprintf(f, "%ld\n", calls);
    fclose(f);
}

__attribute__((constructor)) static void Init(void) {
    const char* at = getenv("LONGSHOT_KILL_AT");
    if (at && *at) killAt = strtol(at, NULL, 10);
    countFile = getenv("LONGSHOT_WRITE_COUNT");
    if (countFile && *countFile) atexit(WriteCount);
}

static int IsPrefsFile(int fd) {
    char link[64], target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return 0;
    target[n] = '\0';
    // The database and its journal; the -shm index is rebuilt from the journal after a crash.
    const char* name = strstr(target, "prefs.db");
    return name && (strcmp(name, "prefs.db") == 0 || strcmp(name, "prefs.db-wal") == 0 ||
                    strcmp(name, "prefs.db-journal") == 0);
}

static void Count(int fd) {
    if (!IsPrefsFile(fd)) return;
    if (++calls == killAt) raise(SIGKILL);
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

ssize_t write(int fd, const void* buf, size_t n) {
    Count(fd);
    return REAL(write)(fd, buf, n);
}
ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) {
    Count(fd);
    return REAL(pwrite)(fd, buf, n, off);
}
ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t off) {
    Count(fd);
    return REAL(pwrite64)(fd, buf, n, off);
}
ssize_t pwritev(int fd, const struct iovec* iov, int count, off_t off) {
    Count(fd);
    return REAL(pwritev)(fd, iov, count, off);
}
int fsync(int fd) {
    Count(fd);
    return REAL(fsync)(fd);
}
int fdatasync(int fd) {
    Count(fd);
    return REAL(fdatasync)(fd);
}
int ftruncate(int fd, off_t length) {
    Count(fd);
    return REAL(ftruncate)(fd, length);
}
int ftruncate64(int fd, off64_t length) {
    Count(fd);
    return REAL(ftruncate64)(fd, length);
}
