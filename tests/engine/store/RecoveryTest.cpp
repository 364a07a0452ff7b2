/*
 * Damages or alters store files on disk, opens them through Store and checks what becomes of the
 * file, the log output and the new store. Unreadable files are expected to be renamed with
 * ".damaged-" in their name and replaced by an empty store, whereas a file from a newer game stays
 * where it is. Most tests first write a good store and close it, then change its bytes or run SQL
 * on it, and start LogCapture just before reopening so that only the lines from that reopening are
 * counted.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "StoreFixture.h"
#include "engine/core/Log.h"
#include "engine/store/Store.h"

using namespace engine;
using storetest::ReadBytes;
using storetest::TempDirTest;
using storetest::WriteBytes;

namespace {

class StoreRecovery : public TempDirTest {
public:
  // Files next to the store that were moved aside, by name.
  std::vector<std::filesystem::path> Aside() const {
    std::vector<std::filesystem::path> out;
    // Directory order is unspecified, hence the sort below. It also puts a moved file ahead of its
    // own "-wal" file, since the shorter name is a prefix of the longer one.
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename().string().find(".damaged-") != std::string::npos) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }

  // A valid store file holding a few keys, closed again.
  std::string MakeStoreBytes() {
    {
      auto store = Store::Open(File());
      // 200 texts of 500 characters make about 100,000 bytes, enough for the file to span many
      // pages, so that cutting it or breaking one page hits real content.
      for (int i = 0; i < 200; ++i) store->WriteText("key" + std::to_string(i), std::string(500, 'a' + i % 26));
      store->Save();
    }
    // Read after the block above has closed the store, so the bytes are those of a finished file.
    return ReadBytes(File());
  }

  // Opens the file with SQLite directly, going round Store, to write content that Store itself
  // would not. It returns void because the ASSERT macros need that.
  static void SqlFile(const std::filesystem::path& p, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
};

}  // namespace

TEST_F(StoreRecovery, UnreadableFilesAreMovedAsideWholeAndAFreshStoreStarts) {
  struct Case {
    const char* what;
    std::function<std::string(StoreRecovery&)> make;  // writes the bad file, returns its bytes
  };
  const Case cases[] = {
      {"random bytes",
       [](StoreRecovery& t) {
         std::string junk(10000, '\0');
         for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 7919) >> 3);
         WriteBytes(t.File(), junk);
         return junk;
       }},
      {"a text file",
       [](StoreRecovery& t) {
         WriteBytes(t.File(), "levelMax=3\n");
         return std::string("levelMax=3\n");
       }},
      {"a store cut in half",
       [](StoreRecovery& t) {
         const std::string bytes = t.MakeStoreBytes();
         const std::string half = bytes.substr(0, bytes.size() / 2);
         WriteBytes(t.File(), half);
         return half;
       }},
      {"a store with a broken page",
       [](StoreRecovery& t) {
         std::string bytes = t.MakeStoreBytes();
         // Overwrites bytes 8192 to 12287, the third page at SQLite's default page size of 4096.
         // The header at the start stays valid, so the damage has to be found deeper in the file.
         for (size_t i = 4096 * 2; i < 4096 * 3 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5);
         WriteBytes(t.File(), bytes);
         return bytes;
       }},
      {"another program's database",
       [](StoreRecovery& t) {
         // This is a sound SQLite database with a different table, so being readable by SQLite is
         // not enough for a file to be accepted as a store.
         SqlFile(t.File(), "CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('mine');");
         return ReadBytes(t.File());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Resets the fixture's folder by hand, because Aside must find exactly one file in each case.
    TearDown();
    SetUp();
    const std::string original = c.make(*this);
    LogCapture log;
    auto store = Store::Open(File());
    // One clear line naming the file and where it went.
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::string& line = log.Lines()[0].text;
    // rfind with position 0 can match only at the start, so this checks that the line begins with
    // the text.
    EXPECT_EQ(line.rfind("[store] the progress store " + File().string() + " is unreadable (", 0), 0u) << line;
    const auto aside = Aside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(line.find("moved it to " + aside[0].string() + " and started an empty store"), std::string::npos);
    EXPECT_EQ(ReadBytes(aside[0]), original);
    // The fresh store works and keeps what it is given.
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->Size(), 0u);
    store->WriteInt("levelMax", 1);
    EXPECT_TRUE(store->Save());
    // Closes the store before the next line reopens the file, so the value is read from disk and
    // not from this object.
    store.reset();
    EXPECT_EQ(Store::Open(File())->ReadInt("levelMax"), 1);
  }
}

TEST_F(StoreRecovery, TheLogOfAMovedFileGoesWithIt) {
  // A broken file with a write-ahead log beside it: the log must not be replayed into the fresh
  // store, and must stay next to the old file.
  MakeStoreBytes();
  std::string wal;
  {
    auto store = Store::Open(File());
    store->WriteText("pending", "in the log");
    store->Save();
    // Taken while the store is still open: SQLite normally removes the write-ahead log when the
    // last connection closes. It is put back by hand below.
    wal = ReadBytes(File().string() + "-wal");
  }
  WriteBytes(File().string() + "-wal", wal);
  WriteBytes(File(), "not a database at all, but long enough to look like one....................");
  LogCapture log;
  auto store = Store::Open(File());
  EXPECT_EQ(store->Size(), 0u);
  const auto aside = Aside();
  ASSERT_GE(aside.size(), 2u);
  // SQLite finds a log by adding "-wal" to the database's name, so the moved log must carry the
  // moved file's new name to remain usable with it.
  EXPECT_EQ(ReadBytes(aside[0].string() + "-wal"), wal);
  // The fresh store may have a log of its own, so its existence alone is no failure; one of the
  // same size as the old log is.
  EXPECT_FALSE(std::filesystem::exists(File().string() + "-wal") &&
               std::filesystem::file_size(File().string() + "-wal") == wal.size());
}

TEST_F(StoreRecovery, AStoreFromANewerGameIsLeftUntouched) {
  MakeStoreBytes();
  // user_version is an integer that SQLite keeps in the file header for the application. Setting
  // it to 99 leaves the entries as they were.
  SqlFile(File(), "PRAGMA user_version=99;");
  const std::string before = ReadBytes(File());
  LogCapture log;
  {
    auto store = Store::Open(File());
    EXPECT_FALSE(store->IsPersistent());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].text.find("written by a newer version of the game"), std::string::npos);
    store->WriteInt("levelMax", 3);
    // The write is accepted in memory but must not reach the file, which is compared byte for byte
    // below.
    EXPECT_FALSE(store->Save());
  }
  EXPECT_TRUE(Aside().empty());
  EXPECT_EQ(ReadBytes(File()), before);
}

TEST_F(StoreRecovery, AValueOfAForeignTypeIsSkippedWithALogLine) {
  {
    auto store = Store::Open(File());
    store->WriteInt("levelMax", 2);
  }
  // One row holds a two-byte blob and the other a number above 2147483647, the largest 32-bit int.
  // Each must be dropped with its own log line while levelMax still loads.
  SqlFile(File(), "INSERT INTO entries VALUES('blob', x'0102'); INSERT INTO entries VALUES('big', 9999999999);");
  LogCapture log;
  auto store = Store::Open(File());
  EXPECT_EQ(store->ReadInt("levelMax"), 2);
  EXPECT_FALSE(store->Has("blob"));
  EXPECT_FALSE(store->Has("big"));
  EXPECT_EQ(log.Lines().size(), 2u);
  EXPECT_TRUE(storetest::LogHas(log, "key \"blob\""));
}

TEST_F(StoreRecovery, AFolderThatCannotBeMadeLeavesTheStoreInMemory) {
  WriteBytes(dir / "blocker", "a file where a folder should be");
  LogCapture log;
  // "blocker" is a regular file, so no folder can be made beneath it.
  auto store = Store::OpenInDataDir(dir / "blocker" / "ridgerun");
  EXPECT_FALSE(store->IsPersistent());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].text.find("pass --data-dir"), std::string::npos);
  store->WriteInt("levelMax", 1);
  EXPECT_EQ(store->ReadInt("levelMax"), 1);
  EXPECT_FALSE(store->Save());  // nothing was made durable
}
