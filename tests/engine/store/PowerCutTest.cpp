// Power cuts: a session of the game's saves (a checkpoint, a crash's attempt, a finish, the
// saves mode) runs on the real store through a file layer that, at a chosen write, sync or
// truncation, drops every write since the file's last sync and tears the last write, the way a
// disk loses what it had not yet made durable when the power goes. After each cut the store must
// open as it is (nothing moved aside, nothing said) and hold every save the session had been told
// was made, and nothing of a save it had not (or the one save in flight, whole).
//
// The cut points are random; RIDGERUN_POWER_CUTS sets how many (1000 by default). Each prints
// "power cuts: C, acknowledged saves checked: S, lost: L".

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ForwardingFile.h"
#include "StoreFixture.h"
#include "engine/core/Log.h"
#include "engine/store/Store.h"

using engine::LogCapture;
using engine::Store;
namespace fs = std::filesystem;

namespace {

// ---- the file layer: SQLite's unix files, with what is not yet synced kept to be undone ----

struct Change {
  sqlite3_int64 offset;
  std::string before;  // the bytes the change replaced (those below the old size)
  sqlite3_int64 sizeBefore;
  std::string written;  // a write's bytes; empty for a truncation
};

struct CutFile {
  sqlite3_file base;
  const char* path;
  sqlite3_file* real;  // follows this struct in the same allocation
};

sqlite3_vfs* g_unix = nullptr;
sqlite3_io_methods g_methods{};
bool g_watching = false;  // only the child that is cut counts and keeps changes
long g_operations = 0;    // writes, syncs and truncations so far
long g_cutAt = 0;         // the operation at which the power goes (0: never)
unsigned g_tearSeed = 0;
std::map<std::string, std::vector<Change>> g_unsynced;  // by path, oldest first
std::string g_lastWritten;                              // the path of the last unsynced write

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<CutFile*>(f)->real; }

// The power goes: every file goes back to its state at its last sync, and the last write
// reaches the disk only in part. Then the program is gone.
[[noreturn]] void Cut() {
  for (auto& [path, changes] : g_unsynced) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
      if (!it->before.empty() && ::pwrite(fd, it->before.data(), it->before.size(), it->offset) < 0) _exit(90);
      if (::ftruncate(fd, it->sizeBefore) != 0) _exit(91);
    }
    if (path == g_lastWritten && !changes.empty() && !changes.back().written.empty()) {
      const Change& last = changes.back();
      std::mt19937 rng(g_tearSeed);
      const size_t kept = std::uniform_int_distribution<size_t>(0, last.written.size() - 1)(rng);
      if (kept > 0 && ::pwrite(fd, last.written.data(), kept, last.offset) < 0) _exit(92);
    }
    ::close(fd);
  }
  _exit(77);
}

// Counts an operation; true when the power goes at it.
bool CutsHere() { return g_watching && ++g_operations == g_cutAt; }

int CutWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  sqlite3_file* real = Real(f);
  if (!g_watching) return real->pMethods->xWrite(real, data, amount, offset);
  Change change{offset, {}, 0, std::string(static_cast<const char*>(data), static_cast<size_t>(amount))};
  real->pMethods->xFileSize(real, &change.sizeBefore);
  if (offset < change.sizeBefore) {
    change.before.resize(static_cast<size_t>(std::min<sqlite3_int64>(amount, change.sizeBefore - offset)));
    real->pMethods->xRead(real, change.before.data(), static_cast<int>(change.before.size()), offset);
  }
  const int rc = real->pMethods->xWrite(real, data, amount, offset);
  const std::string path = reinterpret_cast<CutFile*>(f)->path;
  g_unsynced[path].push_back(std::move(change));
  g_lastWritten = path;
  if (CutsHere()) Cut();
  return rc;
}

int CutTruncate(sqlite3_file* f, sqlite3_int64 size) {
  sqlite3_file* real = Real(f);
  if (!g_watching) return real->pMethods->xTruncate(real, size);
  if (CutsHere()) Cut();
  Change change{size, {}, 0, {}};
  real->pMethods->xFileSize(real, &change.sizeBefore);
  if (size < change.sizeBefore) {
    change.before.resize(static_cast<size_t>(change.sizeBefore - size));
    real->pMethods->xRead(real, change.before.data(), static_cast<int>(change.before.size()), size);
  }
  g_unsynced[reinterpret_cast<CutFile*>(f)->path].push_back(std::move(change));
  return real->pMethods->xTruncate(real, size);
}

int CutSync(sqlite3_file* f, int flags) {
  sqlite3_file* real = Real(f);
  if (CutsHere()) Cut();  // the power goes before the sync is done
  const int rc = real->pMethods->xSync(real, flags);
  if (rc == SQLITE_OK && g_watching) g_unsynced.erase(reinterpret_cast<CutFile*>(f)->path);
  return rc;
}

int CutOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* cut = reinterpret_cast<CutFile*>(file);
  cut->real = reinterpret_cast<sqlite3_file*>(cut + 1);
  cut->path = name;  // SQLite keeps the name alive while the file is open
  const int rc = g_unix->xOpen(g_unix, name, cut->real, flags, outFlags);
  if (rc != SQLITE_OK || cut->real->pMethods == nullptr) {
    cut->base.pMethods = nullptr;
    return rc;
  }
  if (g_methods.iVersion == 0) {
    const sqlite3_io_methods* m = cut->real->pMethods;
    g_methods = *m;  // the shape; every entry below goes to the real file
    storetest::ForwardEveryMethod<Real>(g_methods);
    g_methods.xWrite = CutWrite;
    g_methods.xTruncate = CutTruncate;
    g_methods.xSync = CutSync;
    // No memory-mapped reads: every byte the store reads goes through xRead.
    g_methods.iVersion = 2;
  }
  cut->base.pMethods = &g_methods;
  return SQLITE_OK;
}

int CutDelete(sqlite3_vfs*, const char* name, int syncDir) {
  if (g_watching) g_unsynced.erase(name);
  return g_unix->xDelete(g_unix, name, syncDir);
}

void InstallCutLayer() {
  static sqlite3_vfs layer;
  if (g_unix) return;
  g_unix = sqlite3_vfs_find("unix");
  layer = *g_unix;
  layer.zName = "ridgerun-test-power-cut";
  layer.szOsFile = static_cast<int>(sizeof(CutFile)) + g_unix->szOsFile;
  layer.xOpen = CutOpen;
  layer.xDelete = CutDelete;
  sqlite3_vfs_register(&layer, 1);
}

// ---- the session ----

using Values = std::map<std::string, Store::Value, std::less<>>;
// One game event: its writes (a value) and deletions (none), saved as one.
using Event = std::vector<std::pair<std::string, std::optional<Store::Value>>>;

std::string Run(int n, size_t bytes) {
  std::string text = "{\"frameRate\":60,\"frames\":[" + std::to_string(n);
  text.resize(bytes, static_cast<char>('a' + n % 26));
  return text + "]}";
}

std::vector<Event> Session() {
  std::vector<Event> events;
  events.push_back({{"levelMax", Store::Value(int32_t{1})}});
  int n = 0;
  for (int level = 1; level <= 3; ++level) {
    const std::string l = std::to_string(level);
    for (const char* checkpoint : {"CheckA", "CheckB"}) {
      ++n;
      events.push_back({{"CheckPoint" + l, Store::Value(std::string(checkpoint))},
                        {"CheckPointTime" + l, Store::Value(10.f * n)},
                        {"currentTime", Store::Value(9.5f * n)}});
      events.push_back({{"recording distance", Store::Value(40.f * n)},
                        {"recording", Store::Value(Run(n, 3000 + 7000 * (n % 5)))},
                        {"recording length", Store::Value(float(n))}});
    }
    events.push_back({{"levelMax", Store::Value(int32_t(level + 1))},
                      {"recording distance", std::nullopt},
                      {"recording", std::nullopt},
                      {"currentTime", std::nullopt},
                      {"CheckPoint" + l, std::nullopt},
                      {"CheckPointTime" + l, std::nullopt},
                      {"best" + l, Store::Value(60.f + level)},
                      {"recording " + l, Store::Value(Run(level, 50000 + 20000 * level))},
                      {"recording length " + l, Store::Value(float(60 + level))},
                      {"recording distance " + l, Store::Value(500.f)}});
    if (level == 2) events.push_back({{"CurrentMode", Store::Value(std::string("LocalSave"))}});
  }
  return events;
}

Values After(const std::vector<Event>& events, int count) {
  Values v;
  for (int i = 0; i < count; ++i)
    for (const auto& [key, value] : events[static_cast<size_t>(i)]) {
      if (value) {
        v[key] = *value;
      } else {
        v.erase(key);
      }
    }
  return v;
}

// The child: runs the session, telling `reportFd` the number of each event once its save is made.
[[noreturn]] void RunSession(const fs::path& file, const std::vector<Event>& events, int reportFd) {
  engine::Log::SetStderr(false);
  g_watching = true;
  {
    auto store = Store::Open(file);
    for (size_t i = 0; i < events.size(); ++i) {
      {
        Store::Transaction save(*store);
        for (const auto& [key, value] : events[i]) {
          if (!value) {
            store->Delete(key);
          } else if (const auto* text = std::get_if<std::string>(&*value)) {
            store->WriteText(key, *text);
          } else if (const auto* f = std::get_if<float>(&*value)) {
            store->WriteFloat(key, *f);
          } else {
            store->WriteInt(key, std::get<int32_t>(*value));
          }
        }
        store->Save();
      }
      if (store->HasUnsavedChanges()) _exit(3);
      const int done = static_cast<int>(i) + 1;
      if (write(reportFd, &done, sizeof done) != sizeof done) _exit(4);
    }
  }
  const long total = g_operations;
  if (write(reportFd, &total, sizeof total) != sizeof total) _exit(5);
  _exit(0);
}

class StorePowerCut : public storetest::TempDirTest {
public:
  void SetUp() override { dir = shm.Path(); }

  // The layer decides what survives, so the disk's own speed does not matter: a memory disk
  // when there is one.
  testsupport::TempDir shm{"ridgerun-power",
                           fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()};
};

struct Outcome {
  int status = -1;
  int acknowledged = 0;  // events whose save the session was told was made
  long operations = 0;   // for a session that ran to its end
};

Outcome RunCut(const fs::path& file, const std::vector<Event>& events, long cutAt, unsigned seed) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    g_cutAt = cutAt;
    g_tearSeed = seed;
    RunSession(file, events, fds[1]);
  }
  close(fds[1]);
  Outcome o;
  int n = 0;
  while (o.acknowledged < static_cast<int>(events.size()) && read(fds[0], &n, sizeof n) == sizeof n) o.acknowledged = n;
  if (o.acknowledged == static_cast<int>(events.size()) &&
      read(fds[0], &o.operations, sizeof o.operations) != sizeof o.operations)
    o.operations = 0;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

}  // namespace

TEST_F(StorePowerCut, AfterEveryCutTheStoreOpensAsItIsAndHoldsEverySaveItAcknowledged) {
  InstallCutLayer();
  const std::vector<Event> events = Session();
  // A whole session first: how many operations a cut can fall on.
  const Outcome whole = RunCut(dir / "whole" / "progress.db", events, 0, 0);
  ASSERT_EQ(whole.status, 0);
  ASSERT_GT(whole.operations, 50);
  const char* given = std::getenv("RIDGERUN_POWER_CUTS");
  const long cuts = given && *given ? std::atol(given) : 1000;
  std::mt19937 rng(20270102);
  std::uniform_int_distribution<long> at(1, whole.operations);
  long checked = 0, lost = 0;
  for (long cut = 0; cut < cuts; ++cut) {
    const long point = at(rng);
    SCOPED_TRACE("cut " + std::to_string(cut) + " at operation " + std::to_string(point) + " of " +
                 std::to_string(whole.operations));
    const fs::path folder = dir / "cut";
    fs::remove_all(folder);
    const Outcome o = RunCut(folder / "progress.db", events, point, static_cast<unsigned>(rng()));
    ASSERT_EQ(o.status, 77) << "the session did not end at its cut";
    LogCapture log;
    Values found;
    {
      auto store = Store::Open(folder / "progress.db");
      ASSERT_TRUE(store->IsPersistent());
      for (const auto& line : log.Lines()) ADD_FAILURE() << line.text;
      const Store::Snapshot s = Store::ReadSnapshot(folder / "progress.db");
      found = s.values;
    }
    for (const auto& e : fs::directory_iterator(folder))
      EXPECT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos) << e.path();
    // Every acknowledged save, and of the next one all or nothing.
    const bool asAcknowledged = found == After(events, o.acknowledged);
    const bool withTheNext =
        o.acknowledged < static_cast<int>(events.size()) && found == After(events, o.acknowledged + 1);
    checked += o.acknowledged;
    if (!asAcknowledged && !withTheNext) {
      ++lost;
      ADD_FAILURE() << "after " << o.acknowledged << " acknowledged saves the store holds " << found.size()
                    << " keys, which match neither that save nor the next";
    }
    if (HasFatalFailure()) break;
  }
  std::printf("power cuts: %ld, acknowledged saves checked: %ld, lost: %ld\n", cuts, checked, lost);
  EXPECT_EQ(lost, 0);
}
