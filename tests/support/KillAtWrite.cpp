// Preloaded into a ridgerun run by tests (LD_PRELOAD) to end it with SIGKILL at a chosen write:
// every write, sync and truncation of a file below $RIDGERUN_KILL_DIR is counted, and the one
// numbered $RIDGERUN_KILL_AT (from 1) kills the process before it happens. Without a number the
// run goes on, and at its end the count is written to $RIDGERUN_KILL_COUNT, so that a test can
// choose its kill points from a whole run.

#include <dlfcn.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long g_count = 0;

bool Watched(int fd) {
  static const char* dir = std::getenv("RIDGERUN_KILL_DIR");
  if (dir == nullptr || *dir == '\0') return false;
  char link[64], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  return std::strncmp(path, dir, std::strlen(dir)) == 0;
}

void Count(int fd) {
  if (!Watched(fd)) return;
  ++g_count;
  static const long killAt = [] {
    const char* at = std::getenv("RIDGERUN_KILL_AT");
    return at ? std::atol(at) : 0L;
  }();
  if (g_count == killAt) raise(SIGKILL);
}

template <class Fn>
Fn Next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

__attribute__((destructor)) void WriteCount() {
  const char* file = std::getenv("RIDGERUN_KILL_COUNT");
  if (file == nullptr || *file == '\0') return;
  if (FILE* f = std::fopen(file, "w")) {
    std::fprintf(f, "%ld\n", g_count);
    std::fclose(f);
  }
}

}  // namespace

extern "C" {

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t at) {
  static const auto real = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  Count(fd);
  return real(fd, data, size, at);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t at) {
  static const auto real = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  Count(fd);
  return real(fd, data, size, at);
}

ssize_t write(int fd, const void* data, size_t size) {
  static const auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
  Count(fd);
  return real(fd, data, size);
}

int fsync(int fd) {
  static const auto real = Next<int (*)(int)>("fsync");
  Count(fd);
  return real(fd);
}

int fdatasync(int fd) {
  static const auto real = Next<int (*)(int)>("fdatasync");
  Count(fd);
  return real(fd);
}

int ftruncate64(int fd, off64_t size) {
  static const auto real = Next<int (*)(int, off64_t)>("ftruncate64");
  Count(fd);
  return real(fd, size);
}

int ftruncate(int fd, off_t size) {
  static const auto real = Next<int (*)(int, off_t)>("ftruncate");
  Count(fd);
  return real(fd, size);
}
}
