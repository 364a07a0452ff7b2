// The store against what the file system does to it: a file it may read but not write, a file
// made with wider permissions, a full disk, and a kill while a damaged file is moved aside.

#include <dlfcn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "ForwardingFile.h"
#include "StoreFixture.h"
#include "engine/core/Log.h"
#include "engine/store/Store.h"

using engine::LogCapture;
using engine::Store;
using storetest::LogHas;
using storetest::Mode;
using storetest::ReadBytes;
using storetest::WriteBytes;

// ---- rename, watched: which files the store moves, in which order, and one that fails ----

namespace {
bool g_watchRenames = false;
std::vector<std::string> g_renamed;  // the source of each rename while watched
std::string g_failRenameOf;          // a rename of this path fails, as if the program were killed
}  // namespace

extern "C" int rename(const char* from, const char* to) {
  using RenameFn = int (*)(const char*, const char*);
  static const auto real = reinterpret_cast<RenameFn>(dlsym(RTLD_NEXT, "rename"));
  if (g_watchRenames) {
    g_renamed.push_back(from);
    if (from == g_failRenameOf) {
      errno = EIO;
      return -1;
    }
  }
  return real(from, to);
}

// ---- a disk that fills up: SQLite's own unix file system with writes refused on demand ----

namespace {

enum class DiskFull { No, AsFull, AsIoErrorWithEnospc };
DiskFull g_diskFull = DiskFull::No;

struct ShimFile {
  sqlite3_file base;
  sqlite3_file* real;  // follows this struct in the same allocation
};
sqlite3_vfs* g_unix = nullptr;
sqlite3_io_methods g_methods{};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

int ShimWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  if (g_diskFull == DiskFull::AsFull) return SQLITE_FULL;
  if (g_diskFull == DiskFull::AsIoErrorWithEnospc) {
    errno = ENOSPC;  // what the unix file system reports through its last-error call
    return SQLITE_IOERR_WRITE;
  }
  return Real(f)->pMethods->xWrite(Real(f), data, amount, offset);
}

int ShimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* shim = reinterpret_cast<ShimFile*>(file);
  shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
  const int rc = g_unix->xOpen(g_unix, name, shim->real, flags, outFlags);
  if (rc != SQLITE_OK || shim->real->pMethods == nullptr) {
    shim->base.pMethods = nullptr;
    return rc;
  }
  if (g_methods.iVersion == 0) {
    // Every call goes straight to the unix file, except writes.
    const sqlite3_io_methods* m = shim->real->pMethods;
    g_methods.iVersion = m->iVersion;
    storetest::ForwardEveryMethod<Real>(g_methods);
    g_methods.xWrite = ShimWrite;
  }
  shim->base.pMethods = &g_methods;
  return SQLITE_OK;
}

// Makes the shim the default file system for the rest of the program; it passes everything on
// until a test sets g_diskFull.
void InstallDiskShim() {
  static sqlite3_vfs shim;
  if (g_unix) return;
  g_unix = sqlite3_vfs_find("unix");
  shim = *g_unix;
  shim.zName = "ridgerun-test-disk";
  shim.szOsFile = static_cast<int>(sizeof(ShimFile)) + g_unix->szOsFile;
  shim.xOpen = ShimOpen;
  sqlite3_vfs_register(&shim, 1);
}

}  // namespace

class StoreFaults : public storetest::TempDirTest {};

TEST_F(StoreFaults, AFileThatCanBeReadButNotWrittenIsLoadedAndThePlayerToldOnce) {
  {
    auto store = Store::Open(File());
    store->WriteInt("levelMax", 4);
    store->WriteText("checkpoint", "Bridge");
  }
  const std::string before = ReadBytes(File());
  ASSERT_EQ(::chmod(File().c_str(), 0400), 0);
  // Permissions do not bind root: the check runs as an ordinary user in a child process then.
  const bool asRoot = geteuid() == 0;
  if (asRoot) ASSERT_EQ(::chown(dir.c_str(), 65534, 65534) | ::chown(File().c_str(), 65534, 65534), 0);
  const pid_t pid = asRoot ? fork() : 0;
  if (pid == 0) {
    if (asRoot && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    int failures = 0;
    {
      LogCapture log;
      auto store = Store::Open(File());
      EXPECT_EQ(store->ReadInt("levelMax"), 4) << ++failures;
      EXPECT_EQ(store->ReadText("checkpoint"), "Bridge") << ++failures;
      EXPECT_EQ(log.Lines().size(), 1u) << ++failures;
      EXPECT_TRUE(LogHas(log, "can be read but not written")) << ++failures;
      EXPECT_TRUE(LogHas(log, "will not be saved")) << ++failures;
      store->WriteInt("levelMax", 5);
      EXPECT_FALSE(store->Save()) << ++failures;
      EXPECT_EQ(store->ReadInt("levelMax"), 5) << ++failures;
      EXPECT_EQ(log.Lines().size(), 1u) << "told once, not at every save" << ++failures;
    }
    if (asRoot) _exit(failures == 0 && !testing::Test::HasFailure() ? 0 : 1);
  } else {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the checks as an ordinary user failed (see above)";
  }
  EXPECT_EQ(ReadBytes(File()), before);
}

TEST_F(StoreFaults, AnExistingFileWithWiderPermissionsIsTightenedToTheOwner) {
  { Store::Open(File())->WriteInt("levelMax", 2); }
  ASSERT_EQ(::chmod(File().c_str(), 0664), 0);
  WriteBytes(dir / "progress.db-shm", "");
  ASSERT_EQ(::chmod((dir / "progress.db-shm").c_str(), 0644), 0);
  auto store = Store::Open(File());
  EXPECT_EQ(store->ReadInt("levelMax"), 2);
  EXPECT_EQ(Mode(File()), 0600u);
  EXPECT_EQ(Mode(dir / "progress.db-shm") & 077, 0u);
}

TEST_F(StoreFaults, AFullDiskSaysDiskFullAndTheNextSaveKeepsEverything) {
  InstallDiskShim();
  for (DiskFull how : {DiskFull::AsFull, DiskFull::AsIoErrorWithEnospc}) {
    SCOPED_TRACE(how == DiskFull::AsFull ? "SQLITE_FULL" : "I/O error with ENOSPC");
    std::filesystem::remove(File());
    auto store = Store::Open(File());
    store->WriteInt("levelMax", 3);
    ASSERT_TRUE(store->Save());
    store->WriteFloat("bestTime1", 42.5f);
    {
      LogCapture log;
      g_diskFull = how;
      EXPECT_FALSE(store->Save());
      g_diskFull = DiskFull::No;
      ASSERT_EQ(log.Lines().size(), 1u);
      const std::string& line = log.Lines()[0].text;
      EXPECT_NE(line.find("(disk full: free some space)"), std::string::npos) << line;
      EXPECT_EQ(line.find("I/O"), std::string::npos) << line;
      EXPECT_EQ(line.find("rollback"), std::string::npos) << line;
    }
    EXPECT_TRUE(store->HasUnsavedChanges());
    EXPECT_TRUE(store->Save());
    store.reset();
    auto again = Store::Open(File());
    EXPECT_EQ(again->ReadInt("levelMax"), 3);
    EXPECT_EQ(again->ReadFloat("bestTime1"), 42.5f);
  }
}

TEST_F(StoreFaults, ADamagedFilesLogMovesAsideBeforeTheFileItself) {
  // A broken file with its write-ahead log beside it, holding the newest saves.
  const std::string base = File().string();
  std::string wal;
  { Store::Open(File())->WriteInt("levelMax", 2); }
  {
    auto store = Store::Open(File());
    store->WriteText("pending", "in the log");
    store->Save();
    wal = ReadBytes(base + "-wal");
  }
  ASSERT_FALSE(wal.empty());
  WriteBytes(base + "-wal", wal);
  WriteBytes(File(), "not a database at all, but long enough to look like one....................");
  // First a kill right after the log has gone: the damaged file is still there, the log is not
  // beside it, so no fresh store can ever take the log for its own.
  g_watchRenames = true;
  g_failRenameOf = base;
  {
    LogCapture log;
    auto store = Store::Open(File());
    EXPECT_FALSE(store->IsPersistent());
  }
  EXPECT_EQ(g_renamed.front(), base + "-wal");
  EXPECT_TRUE(std::filesystem::exists(File()));
  EXPECT_FALSE(std::filesystem::exists(base + "-wal"));
  // Then the next start moves the file itself.
  g_renamed.clear();
  g_failRenameOf.clear();
  {
    LogCapture log;
    auto store = Store::Open(File());
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_TRUE(LogHas(log, "moved it to"));
  }
  g_watchRenames = false;
  ASSERT_FALSE(g_renamed.empty());
  EXPECT_EQ(g_renamed.back(), base);
  int aside = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().find(".damaged-") != std::string::npos) ++aside;
  EXPECT_EQ(aside, 2) << "the file and its log, each kept";
}

TEST_F(StoreFaults, AStoreWhoseCreationFailsAdoptsTheEarlierStoreAtItsNextOpening) {
  InstallDiskShim();
  const std::filesystem::path earlier = dir / "shared.db";
  {
    auto shared = Store::Open(earlier);
    shared->WriteInt("levelMax", 4);
  }
  {
    LogCapture log;
    g_diskFull = DiskFull::AsFull;
    auto store = Store::Open(File(), earlier);
    g_diskFull = DiskFull::No;
    EXPECT_FALSE(store->IsPersistent());
  }
  EXPECT_TRUE(Store::ReadSnapshot(File()).values.empty()) << "nothing half made";
  LogCapture log;
  auto store = Store::Open(File(), earlier);
  EXPECT_TRUE(store->IsPersistent());
  EXPECT_EQ(store->ReadInt("levelMax"), 4) << "adopted at the next opening";
  store->WriteInt("levelMax", 6);
  store.reset();
  EXPECT_EQ(Store::Open(File(), earlier)->ReadInt("levelMax"), 6) << "adopted once, never again";
}

TEST_F(StoreFaults, AStoreWhoseLastSavesAreStillInItsLogIsShownFromAReadOnlyFolder) {
  // A game killed after its save: the save is in the log (and the file), with no index beside.
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    engine::Log::SetStderr(false);
    auto store = Store::Open(File());
    store->WriteInt("levelMax", 6);
    store->Save();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  {
    // A later save that only reached the log (a game of an earlier version, or one killed
    // between its save and the copy into the file).
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    sqlite3_wal_autocheckpoint(db, 0);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    EXPECT_EQ(sqlite3_exec(db, "UPDATE entries SET value = 7 WHERE key = 'levelMax'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  std::filesystem::remove(File().string() + "-shm");
  std::filesystem::remove(File().string() + "-lock");
  ASSERT_GT(std::filesystem::file_size(File().string() + "-wal"), 0u);
  // The folder and the files become read-only: as an ordinary user when the test runs as root.
  const bool asRoot = geteuid() == 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    ASSERT_EQ(::chmod(e.path().c_str(), 0400), 0);
    if (asRoot) ASSERT_EQ(::chown(e.path().c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(::chmod(dir.c_str(), 0500), 0);
  if (asRoot) ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
  const pid_t reader = asRoot ? fork() : 0;
  if (reader == 0) {
    if (asRoot && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    int failures = 0;
    {
      LogCapture log;
      auto store = Store::Open(File());
      EXPECT_FALSE(store->IsPersistent()) << ++failures;
      EXPECT_EQ(store->ReadInt("levelMax"), 7) << "the saves in the log are shown" << ++failures;
      EXPECT_TRUE(LogHas(log, "can be read but not written")) << ++failures;
      EXPECT_FALSE(LogHas(log, "unreadable")) << ++failures;
    }
    EXPECT_FALSE(std::filesystem::exists(File().string() + "-shm")) << ++failures;
    if (asRoot) _exit(failures == 0 && !testing::Test::HasFailure() ? 0 : 1);
  } else {
    ASSERT_EQ(waitpid(reader, &status, 0), reader);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the checks as an ordinary user failed (see above)";
  }
  ::chmod(dir.c_str(), 0700);
}
