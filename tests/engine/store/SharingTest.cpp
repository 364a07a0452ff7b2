// The store next to other users of its file: a second store on a held file, another program
// saving between a store's load and its save, the saves of one game event, a log damaged in its
// middle, a symbolic link, a store that is created while another looks at it.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "StoreFixture.h"
#include "engine/core/Log.h"
#include "engine/store/Store.h"

using engine::LogCapture;
using engine::Store;
using storetest::LogHas;
using storetest::Mode;
using storetest::ReadBytes;
using storetest::WriteBytes;
namespace fs = std::filesystem;

namespace {

// Each test puts a Store on a file in a fresh temporary folder, lets something else touch that
// file, and checks what the store reports, what it logs and what ends up on disk. The other party
// is a second Store, a forked child process, or Raw, a plain SQLite connection that takes no
// account of the store's lock. Results on disk are read back with ReadSnapshot or by opening the
// file again, so they do not rest on the first store's memory. Scopes matter throughout: a store
// holds its file until it is destroyed, and changes still pending are written by then.
class StoreSharing : public storetest::TempDirTest {};

// The game's rules, as the game gives them: levelMax up, best times down.
Store::Merge TestRules(std::string_view key) {
  if (key == "levelMax") return Store::Merge::Highest;
  // A prefix test: rfind from position 0 can match at the start alone, so best1, best3 and best4
  // take the lowest value, while CheckPoint3 falls through to the latest.
  if (key.rfind("best", 0) == 0) return Store::Merge::Lowest;
  return Store::Merge::Latest;
}

// Another program's connection to the same file, past the store's lock.
class Raw {
public:
  explicit Raw(const fs::path& file, bool keepLog = false) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &m_db), SQLITE_OK);
    sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (keepLog) {
      // Saves stay in the log: no copying into the file, neither as it grows nor at the close.
      sqlite3_wal_autocheckpoint(m_db, 0);
      sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
  }
  // SQLite normally deletes the -wal file when the last connection closes. With keepLog it stays
  // behind, for the test to read and damage.
  ~Raw() { sqlite3_close(m_db); }
  void Exec(const std::string& sql) {
    EXPECT_EQ(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  }

private:
  sqlite3* m_db = nullptr;
};

// Looks at the folder's own entries and not into subfolders. A folder that does not exist makes
// directory_iterator throw.
size_t CountNamed(const fs::path& dir, const std::string& part) {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(part) != std::string::npos) ++n;
  return n;
}

}  // namespace

TEST_F(StoreSharing, ASaveMergesWithWhatTheFileHoldsByEachKeysRule) {
  auto store = Store::Open(File());
  store->SetMergeRules(TestRules);
  store->WriteInt("levelMax", 3);
  store->WriteFloat("best3", 60.f);
  store->WriteText("CheckPoint3", "CheckA");
  ASSERT_TRUE(store->Save());
  {
    // Another copy of the game, one that does not know the lock, saves better progress.
    Raw other(File());
    other.Exec("UPDATE entries SET value = 5 WHERE key = 'levelMax'");
    other.Exec("UPDATE entries SET value = 40.5 WHERE key = 'best3'");
    other.Exec("UPDATE entries SET value = 'CheckB' WHERE key = 'CheckPoint3'");
    // This row has to be inserted, since the store has not saved best4 yet; the three updates
    // above rely on rows from its first save.
    other.Exec("INSERT INTO entries VALUES('best4', 30.0)");
  }
  // This store's stale copy: a worse best time, a lower unlock, a newer checkpoint.
  store->WriteInt("levelMax", 4);
  store->WriteFloat("best3", 50.f);
  store->WriteFloat("best4", 20.f);
  store->WriteText("CheckPoint3", "CheckC");
  // The merge happens here: levelMax 4 against 5 gives 5, best3 50 against 40.5 gives 40.5, best4
  // 20 against 30 gives 20, and CheckPoint3 takes this store's CheckC.
  ASSERT_TRUE(store->Save());
  EXPECT_EQ(store->ReadInt("levelMax"), 5) << "the better value is read from then on";
  EXPECT_EQ(store->ReadFloat("best3"), 40.5f);
  store.reset();
  const Store::Snapshot file = Store::ReadSnapshot(File());
  // These reads check the type too: at throws for a missing key, and std::get throws if the value
  // came back as another type.
  EXPECT_EQ(std::get<int32_t>(file.values.at("levelMax")), 5) << "an unlock is never undone";
  EXPECT_EQ(std::get<float>(file.values.at("best3")), 40.5f) << "a best time only goes down";
  EXPECT_EQ(std::get<float>(file.values.at("best4")), 20.f) << "a better time of this copy wins";
  EXPECT_EQ(std::get<std::string>(file.values.at("CheckPoint3")), "CheckC") << "the newer checkpoint wins";
}

TEST_F(StoreSharing, ASecondStoreOnAHeldFileShowsItAndKeepsItsChangesInMemory) {
  auto first = Store::Open(File());
  first->WriteInt("levelMax", 3);
  ASSERT_TRUE(first->Save());
  {
    LogCapture log;
    auto second = Store::Open(File());
    EXPECT_FALSE(second->IsPersistent());
    EXPECT_EQ(second->ReadInt("levelMax"), 3) << "the progress is shown";
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(LogHas(log, "is in use by another copy of the game")) << log.Lines()[0].text;
    EXPECT_NE(log.Lines()[0].text.find(second->Problem()), std::string::npos);
    // The value differs from the 3 on disk, so a write that slipped past the lock would show when
    // the file is opened again below.
    second->WriteInt("levelMax", 1);
    EXPECT_FALSE(second->Save());
  }
  EXPECT_EQ(CountNamed(dir, ".damaged-"), 0u) << "nothing is moved aside";
  EXPECT_EQ(first->ReadInt("levelMax"), 3);
  first.reset();
  EXPECT_EQ(Store::Open(File())->ReadInt("levelMax"), 3) << "the lock goes with the store";
}

TEST_F(StoreSharing, TwoProgramsStartingOnAnEmptyFolderNeverCallEachOthersStoreDamaged) {
  // How the two processes interleave differs from run to run, so the race is repeated, each round
  // in a folder that does not exist yet.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path folder = dir / std::to_string(round);
    const fs::path file = folder / "progress.db";
    pid_t pids[2];
    // Both children are started before either is waited for; otherwise their stores would not
    // overlap.
    for (pid_t& pid : pids) {
      pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        engine::Log::SetStderr(false);
        LogCapture log;
        auto store = Store::Open(file);
        if (!store->Has("levelMax")) store->WriteInt("levelMax", 1);
        store->Save();
        // 0: kept on disk; 1: told it is in use; anything else is a fault.
        const bool inUse = log.Lines().size() == 1 && LogHas(log, "in use by another copy");
        // The child must leave through _exit. Returning would run the rest of the test in a second
        // process, and its teardown would remove the folder the parent still uses.
        _exit(store->IsPersistent() && log.Lines().empty() ? 0 : inUse ? 1 : 2);
      }
    }
    int kept = 0;
    for (pid_t pid : pids) {
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_LE(WEXITSTATUS(status), 1) << "a false damage or read-only report";
      kept += WEXITSTATUS(status) == 0;
    }
    // Both may be kept: if one child ends before the other opens the file, the second finds it
    // free.
    EXPECT_GE(kept, 1);
    EXPECT_EQ(CountNamed(folder, ".damaged-"), 0u);
    LogCapture log;
    EXPECT_EQ(Store::Open(file)->ReadInt("levelMax"), 1);
    EXPECT_TRUE(log.Lines().empty());
  }
}

TEST_F(StoreSharing, TheSavesOfOneTransactionBecomeOneSaveAtItsEnd) {
  auto store = Store::Open(File());
  store->WriteFloat("best1", 70.f);
  ASSERT_TRUE(store->Save());
  {
    Store::Transaction event(*store);
    store->WriteFloat("best1", 60.f);
    // Held back by the open transaction: the file still has 70 when it is read below, and 60
    // arrives when the outer scope ends.
    store->Save();
    {
      Store::Transaction inner(*store);
      store->WriteText("recording 1", "the run");
      store->Save();
    }
    EXPECT_TRUE(store->HasUnsavedChanges()) << "an inner transaction does not save";
    EXPECT_EQ(std::get<float>(Store::ReadSnapshot(File()).values.at("best1")), 70.f);
  }
  EXPECT_FALSE(store->HasUnsavedChanges());
  const Store::Snapshot file = Store::ReadSnapshot(File());
  EXPECT_EQ(std::get<float>(file.values.at("best1")), 60.f);
  EXPECT_EQ(std::get<std::string>(file.values.at("recording 1")), "the run");
}

TEST_F(StoreSharing, EachSaveIsCopiedIntoTheFileAtOnce) {
  auto store = Store::Open(File());
  store->WriteText("recording", std::string(50000, 'r'));
  ASSERT_TRUE(store->Save());
  // The file alone, without its log, already holds the save.
  const fs::path copy = dir / "copy.db";
  // Copied while the store is still open, because closing could itself move the log into the file
  // and hide a save that had not been copied.
  fs::copy_file(File(), copy);
  EXPECT_EQ(Store::ReadSnapshot(copy).values.count("recording"), 1u);
}

TEST_F(StoreSharing, ALogDamagedInItsMiddleIsKeptAsideWithALine) {
  { Store::Open(File())->WriteInt("levelMax", 1); }
  {
    Raw game(File(), /*keepLog=*/true);
    game.Exec("INSERT OR REPLACE INTO entries VALUES('levelMax', 2)");
    game.Exec("INSERT OR REPLACE INTO entries VALUES('best1', 50.0)");
  }
  const std::string wal = File().string() + "-wal";
  std::string log = ReadBytes(wal);
  // A log is a 32-byte header followed by frames, each a 24-byte header and one page, here 4096
  // bytes. Two frames make 32 + 2 * 4120 = 8272 bytes.
  ASSERT_GT(log.size(), 32u + 2 * (24 + 4096)) << "two saves in the log";
  {
    // Undamaged, the log is read whole and nothing is said.
    const fs::path same = dir / "same";
    fs::create_directory(same);
    // SQLite finds a log by the database's name plus -wal, so the pair keeps its names in a folder
    // of its own, and the original stays untouched for the damage below.
    fs::copy_file(File(), same / "progress.db");
    WriteBytes(same / "progress.db-wal", log);
    LogCapture lines;
    auto store = Store::Open(same / "progress.db");
    EXPECT_EQ(store->ReadFloat("best1"), 50.f);
    EXPECT_TRUE(lines.Lines().empty());
  }
  // Byte 156 of the log. Frame checksums build on the ones before, so one flipped bit here makes
  // SQLite stop at the first frame and the intact second save is out of reach too.
  log[32 + 24 + 100] ^= 0x20;  // a byte in the first frame's page
  WriteBytes(wal, log);
  {
    LogCapture lines;
    auto store = Store::Open(File());
    EXPECT_TRUE(store->IsPersistent());
    ASSERT_EQ(lines.Lines().size(), 1u);
    EXPECT_TRUE(LogHas(lines, "holds saves behind a damaged part")) << lines.Lines()[0].text;
    EXPECT_EQ(store->ReadInt("levelMax"), 1) << "the file as it was before the damaged save";
    // No Save call follows; the value is on disk once the store is gone, as the last reopening
    // shows.
    store->WriteInt("levelMax", 3);
  }
  ASSERT_EQ(CountNamed(dir, ".unread-log-"), 1u);
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string().find(".unread-log-") == std::string::npos) continue;
    EXPECT_EQ(ReadBytes(e.path()), log) << "the log as it was";
    EXPECT_EQ(Mode(e.path()), 0600u);
  }
  LogCapture lines;
  EXPECT_EQ(Store::Open(File())->ReadInt("levelMax"), 3) << "the store goes on";
  EXPECT_TRUE(lines.Lines().empty()) << "the copy is made once";
}

TEST_F(StoreSharing, ASymbolicLinkIsReadButNeverWrittenNorChmodded) {
  const fs::path elsewhere = dir / "elsewhere";
  fs::create_directory(elsewhere);
  const fs::path target = elsewhere / "real.db";
  { Store::Open(target)->WriteInt("levelMax", 4); }
  // Set after the first store has closed, so a store that changed the mode through the link would
  // be noticed at the end.
  ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
  const std::string before = ReadBytes(target);
  const fs::path folder = dir / "data";
  fs::create_directory(folder);
  fs::create_symlink(target, folder / "progress.db");
  {
    LogCapture log;
    auto store = Store::Open(folder / "progress.db");
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_EQ(store->ReadInt("levelMax"), 4) << "the progress is shown";
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(LogHas(log, "is a symbolic link")) << log.Lines()[0].text;
    store->WriteInt("levelMax", 5);
  }
  EXPECT_EQ(Mode(target), 0644u) << "the mode of a file outside the folder stays";
  EXPECT_EQ(ReadBytes(target), before);
  // The link must still be a link: a save that renamed a new file over it would leave the target
  // unchanged and pass the checks above.
  EXPECT_TRUE(fs::is_symlink(folder / "progress.db"));
}

TEST_F(StoreSharing, ReadingASnapshotMakesNothingAndAgreesWithTheStoreOnAnEmptyFile) {
  // SQLite takes a file of zero bytes as a valid empty database, so this must read as Ok with no
  // values, not as damage.
  WriteBytes(File(), "");
  const Store::Snapshot empty = Store::ReadSnapshot(File());
  EXPECT_EQ(empty.status, Store::Snapshot::Status::Ok) << empty.problem;
  EXPECT_TRUE(empty.values.empty());
  // A store killed with its last save in the log, then read on its own.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    engine::Log::SetStderr(false);
    auto store = Store::Open(File());
    store->WriteInt("levelMax", 6);
    store->Save();
    _exit(0);  // no close: the log stays
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The -shm file is an index SQLite can rebuild from the log. With it removed first, finding one
  // after the read would mean the read had made it.
  fs::remove(File().string() + "-shm");
  ASSERT_GT(fs::file_size(File().string() + "-wal"), 0u);
  const Store::Snapshot snapshot = Store::ReadSnapshot(File());
  EXPECT_EQ(std::get<int32_t>(snapshot.values.at("levelMax")), 6);
  EXPECT_FALSE(fs::exists(File().string() + "-shm")) << "reading made no index file";
}
