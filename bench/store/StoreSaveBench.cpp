// The cost of one progress save that changes one key (the checkpoint's "currentTime"), in a store
// holding the game's keys and a stored recording, against the floor for any durable change: one
// page written into a file of the same size and fsync'ed. Where the time goes does not depend on
// the file system: the syncs a save asks for are counted (every fsync and fdatasync of the
// process goes through the counters below), the write-ahead log's own and the checkpoints' and
// the folder's. The folder is $RIDGERUN_BENCH_DIR when set (to measure where a data folder
// lives), else the temporary folder.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/Store.h"
#include "support/Bench.h"

namespace {

// Enough saves for the write-ahead log to fill and be copied into the file twice or more.
constexpr int kRuns = 600;

bool g_counting = false;
int g_fileSyncs = 0, g_folderSyncs = 0;

template <class Fn>
int CountedSync(const char* name, int fd) {
  static const auto real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
  if (g_counting) {
    struct stat st {};
    ++((::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) ? g_folderSyncs : g_fileSyncs);
  }
  return real(fd);
}

double MedianMs(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::filesystem::path MakeTempDir() {
  const char* where = std::getenv("RIDGERUN_BENCH_DIR");
  const std::filesystem::path base =
      where && *where ? std::filesystem::path(where) : std::filesystem::temp_directory_path();
  std::string pattern = (base / "ridgerun-store-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return pattern;
}

uintmax_t FileBytes(const std::filesystem::path& p) {
  std::error_code ec;
  const uintmax_t n = std::filesystem::file_size(p, ec);
  return ec ? 0 : n;
}

}  // namespace

extern "C" int fsync(int fd) { return CountedSync<int (*)(int)>("fsync", fd); }
extern "C" int fdatasync(int fd) { return CountedSync<int (*)(int)>("fdatasync", fd); }

namespace {

int RunBench(const std::vector<std::string>& /*args*/) {
  const std::filesystem::path dir = MakeTempDir();
  const std::filesystem::path file = dir / "progress.db";
  auto store = engine::Store::Open(file);
  if (!store->IsPersistent()) return 1;

  // What a player's store holds after a while: ten levels of keys and two recordings of a few
  // minutes (about 1 MB of text each).
  store->WriteInt("levelMax", 7);
  for (int n = 1; n <= 10; ++n) {
    const std::string level = std::to_string(n);
    store->WriteFloat("best" + level, 60.f + n);
    store->WriteText("CheckPoint" + level, "CheckPoint_3");
    store->WriteFloat("CheckPointTime" + level, 20.f + n);
  }
  const std::string recording(1 << 20, 'r');
  store->WriteText("recording", recording);
  store->WriteText("recording 3", recording);
  store->WriteFloat("recording distance", 812.5f);
  store->WriteFloat("recording length", 190.f);
  store->Save();

  std::vector<double> saveMs;
  g_counting = true;
  for (int i = 0; i < kRuns; ++i) {
    store->WriteFloat("currentTime", 0.25f * i);
    const auto t0 = std::chrono::steady_clock::now();
    if (!store->Save()) return 1;
    saveMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  g_counting = false;
  const uintmax_t bytes = FileBytes(file) + FileBytes(file.string() + "-wal");
  store.reset();

  // The peer: a file of the same size, one 4 KiB page rewritten and fsync'ed per change.
  const std::filesystem::path plain = dir / "plain.bin";
  const int fd = ::open(plain.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return 1;
  std::vector<char> page(4096, 'p');
  for (uintmax_t off = 0; off < bytes; off += page.size())
    if (::pwrite(fd, page.data(), page.size(), static_cast<off_t>(off)) < 0) return 1;
  ::fsync(fd);
  std::vector<double> fsyncMs;
  for (int i = 0; i < kRuns; ++i) {
    page[0] = static_cast<char>(i);
    const off_t off = static_cast<off_t>((static_cast<uintmax_t>(i) * 7919u * page.size()) %
                                         (bytes / page.size() * page.size() + page.size()));
    const auto t0 = std::chrono::steady_clock::now();
    if (::pwrite(fd, page.data(), page.size(), off) < 0 || ::fsync(fd) != 0) return 1;
    fsyncMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  ::close(fd);
  std::filesystem::remove_all(dir);

  std::vector<double> sorted = saveMs;
  std::sort(sorted.begin(), sorted.end());
  const double p99 = sorted[sorted.size() * 99 / 100];
  const double save = MedianMs(saveMs);
  const double sync = MedianMs(fsyncMs);
  std::printf("figure store_file_size = %.2f MB\n", static_cast<double>(bytes) / 1e6);
  std::printf("figure store_save_one_key = %.3f ms\n", save);
  std::printf("figure fsync_one_page = %.3f ms\n", sync);
  // Time ratio: 1 would be a save that costs no more than the one fsync any durable change needs.
  std::printf("ratio store_save_one_key = %.2f vs one fsync of a file of the same size\n", save / sync);
  // The slowest saves are those that copy the log into the file (a sync of each).
  std::printf("figure store_save_p99 = %.3f ms\n", p99);
  // Syncs a save asks for, on any file system: 1 is the floor, the log's own.
  std::printf("ratio store_syncs_per_save = %.3f vs one fsync (%d file syncs, %d folder syncs in %d saves)\n",
              static_cast<double>(g_fileSyncs + g_folderSyncs) / kRuns, g_fileSyncs, g_folderSyncs, kRuns);
  return 0;
}

}  // namespace

bench::Program bench::Define() { return {.run = RunBench}; }
