/*
 * Exercises Store mostly against a real database file in the test's own folder. The usual path is
 * to write through one store, let its scope end, and read through a second store opened on the
 * same file, so that the values must come from the disk. Tests that count log lines start a
 * LogCapture just before the calls they measure. Others send app events or look at the file system
 * to see when data is written and how the files are left.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "StoreFixture.h"
#include "engine/core/AppLifecycle.h"
#include "engine/core/Log.h"
#include "engine/store/Store.h"

using namespace engine;
using storetest::Mode;
using storetest::TempDirTest;

namespace {

// Compares floats by representation, because == calls -0.f and 0.f equal although their bits
// differ (0x80000000 and 0).
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

class StoreTest : public TempDirTest {};

}  // namespace

TEST_F(StoreTest, ReadsOfAbsentKeysGiveTheDefaultsOrTheCallersFallback) {
  auto store = Store::Open(File());
  EXPECT_FALSE(store->Has("levelMax"));
  EXPECT_EQ(store->ReadInt("levelMax"), 0);
  EXPECT_EQ(store->ReadFloat("best1"), 0.f);
  EXPECT_EQ(store->ReadText("recording"), "");
  EXPECT_EQ(store->ReadInt("levelMax", 7), 7);
  EXPECT_EQ(store->ReadFloat("best1", 2.5f), 2.5f);
  EXPECT_EQ(store->ReadText("recording", "none"), "none");
}

TEST_F(StoreTest, WritesAndDeletesAreVisibleAtOnceAndReplaceAnyType) {
  auto store = Store::Open(File());
  store->WriteInt("k", 3);
  EXPECT_TRUE(store->Has("k"));
  EXPECT_EQ(store->ReadInt("k"), 3);
  store->WriteText("k", "now a text");
  EXPECT_EQ(store->ReadText("k"), "now a text");
  store->WriteFloat("k", 1.5f);
  EXPECT_EQ(store->ReadFloat("k"), 1.5f);
  store->Delete("k");
  EXPECT_FALSE(store->Has("k"));
  store->Delete("never there");  // no effect, no error
  EXPECT_FALSE(store->HasUnsavedChanges() && store->Has("never there"));
}

TEST_F(StoreTest, SavedValuesOfEveryTypeSurviveReopening) {
  const std::string big(3 << 20, 'r');  // a long recording text spills over many pages
  // The explicit length keeps all three bytes; built from the literal alone, the string would stop
  // at the zero byte and hold just "a".
  const std::string withNul("a\0b", 3);
  {
    auto store = Store::Open(File());
    ASSERT_TRUE(store->IsPersistent());
    store->WriteInt("levelMax", 11);
    store->WriteInt("min", INT32_MIN);
    store->WriteFloat("best10", 61.25f);
    store->WriteText("recording 10", big);
    store->WriteText("nul", withNul);
    store->WriteText("CheckPoint3", "CP_2");
    store->WriteText("empty", "");
    EXPECT_TRUE(store->Save());
    EXPECT_FALSE(store->HasUnsavedChanges());
    // Deleted after a first save, so the key is already on the disk and the second save has to
    // remove it there.
    store->Delete("CheckPoint3");
    EXPECT_TRUE(store->Save());
  }
  auto store = Store::Open(File());
  EXPECT_EQ(store->ReadInt("levelMax"), 11);
  EXPECT_EQ(store->ReadInt("min"), INT32_MIN);
  EXPECT_EQ(store->ReadFloat("best10"), 61.25f);
  EXPECT_EQ(store->ReadText("recording 10"), big);
  EXPECT_EQ(store->ReadText("nul"), withNul);
  EXPECT_TRUE(store->Has("empty"));
  // The fallback "x" tells a stored empty text apart from an absent key, which would give "x".
  EXPECT_EQ(store->ReadText("empty", "x"), "");
  EXPECT_FALSE(store->Has("CheckPoint3"));
  // Seven keys were written and one deleted.
  EXPECT_EQ(store->Size(), 6u);
}

TEST_F(StoreTest, FloatsKeepTheirExactBits) {
  // Values that a decimal or shortened form could lose: a negative zero, the extremes, the
  // smallest subnormal. 16777217 is 2^24 + 1, which a float already rounds to 16777216, so that is
  // the value expected back.
  const float values[] = {
      0.1f,       -0.f,  1.f / 3.f,   FLT_MAX, -FLT_MAX, FLT_MIN, std::numeric_limits<float>::denorm_min(),
      16777217.f, 1e-7f, -123456.789f};
  {
    auto store = Store::Open(File());
    for (size_t i = 0; i < std::size(values); ++i) store->WriteFloat("f" + std::to_string(i), values[i]);
    store->Save();
  }
  auto store = Store::Open(File());
  for (size_t i = 0; i < std::size(values); ++i) {
    SCOPED_TRACE(i);
    // The table holds no 99, so a key that was lost cannot pass by way of the fallback.
    EXPECT_EQ(Bits(store->ReadFloat("f" + std::to_string(i), 99.f)), Bits(values[i]));
  }
}

TEST_F(StoreTest, KeysAreCaseSensitiveAndNeverReadAsSql) {
  // Pasted into a statement, the quote and parenthesis would end the literal and the rest would
  // run as SQL. The later reads and the size show that the table is still there and the key was
  // stored as plain text.
  const std::string hostile = "x'); DROP TABLE entries; --";
  {
    auto store = Store::Open(File());
    store->WriteInt("levelmax", 1);
    store->WriteInt("levelMax", 2);
    store->WriteText(hostile, "value with ' and \" quotes");
    // These two keys differ by one space and must stay separate entries.
    store->WriteInt("recording 1", 5);
    store->WriteInt("recording1", 6);
    store->Save();
  }
  auto store = Store::Open(File());
  EXPECT_EQ(store->ReadInt("levelmax"), 1);
  EXPECT_EQ(store->ReadInt("levelMax"), 2);
  EXPECT_FALSE(store->Has("LEVELMAX"));
  EXPECT_EQ(store->ReadText(hostile), "value with ' and \" quotes");
  EXPECT_EQ(store->ReadInt("recording 1"), 5);
  EXPECT_EQ(store->ReadInt("recording1"), 6);
  EXPECT_EQ(store->Size(), 5u);
}

TEST_F(StoreTest, ReadingTheWrongTypeLogsOneLineAndGivesTheFallback) {
  auto store = Store::Open(File());
  store->WriteInt("levelMax", 4);
  store->WriteText("recording", "{}");
  // Capturing starts after the writes, so the three lines counted below belong to the three
  // mismatched reads.
  LogCapture log;
  EXPECT_EQ(store->ReadFloat("levelMax", 1.5f), 1.5f);
  EXPECT_EQ(store->ReadText("levelMax", "d"), "d");
  EXPECT_EQ(store->ReadInt("recording", -1), -1);
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines()[0].text, "[store] key \"levelMax\" holds an integer, not a float; using the default");
  EXPECT_EQ(log.Lines()[2].text, "[store] key \"recording\" holds a text, not an integer; using the default");
  EXPECT_EQ(store->ReadInt("levelMax"), 4);  // the value itself is untouched
}

TEST_F(StoreTest, NonFiniteFloatsAreRefusedAndTheKeyKeepsItsValue) {
  auto store = Store::Open(File());
  store->WriteFloat("best1", 12.f);
  LogCapture log;
  store->WriteFloat("best1", std::nanf(""));
  store->WriteFloat("best1", INFINITY);
  store->WriteFloat("best2", -INFINITY);
  EXPECT_EQ(store->ReadFloat("best1"), 12.f);
  EXPECT_FALSE(store->Has("best2"));
  // One line for each refused write: NaN, plus infinity and minus infinity. The two reads in
  // between add none.
  EXPECT_EQ(log.Lines().size(), 3u);
  EXPECT_TRUE(storetest::LogHas(log, "refusing to store NaN under key \"best1\""));
}

TEST_F(StoreTest, UnsavedChangesAreSavedByCloseAndByTheDestructor) {
  {
    auto store = Store::Open(File());
    store->WriteInt("a", 1);
    // Nothing in this block calls Save, so the value found by the next store was written by Close.
    store->Close();
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_EQ(store->ReadInt("a"), 1);  // still readable after closing
  }
  {
    auto store = Store::Open(File());
    EXPECT_EQ(store->ReadInt("a"), 1);
    // With neither Save nor Close, the destructor at the end of this scope is what puts "b" on the
    // disk.
    store->WriteInt("b", 2);
  }
  auto store = Store::Open(File());
  EXPECT_EQ(store->ReadInt("b"), 2);
}

TEST_F(StoreTest, UnsavedChangesAreSavedWhenTheAppGoesToTheBackgroundOrIsClosed) {
  for (AppEvent leaving : {AppEvent::EnterBackground, AppEvent::Terminating}) {
    SCOPED_TRACE(std::string(AppEventName(leaving)));
    auto store = Store::Open(File());
    // The value differs per event because both passes use the same file; with a constant, the
    // second pass could succeed on what the first one left behind.
    store->WriteInt("level", int(leaving) + 10);
    LogCapture log;
    AppLifecycle::Send(AppEvent::LowMemory);  // not a reason to save
    EXPECT_TRUE(store->HasUnsavedChanges());
    AppLifecycle::Send(leaving);
    EXPECT_FALSE(store->HasUnsavedChanges());
    EXPECT_TRUE(storetest::LogHas(log, "[store] saved (" + std::string(AppEventName(leaving)) + ")"));
    // Another connection sees the value while this store is still open: it is on the disk.
    auto reader = Store::Open(File());
    EXPECT_EQ(reader->ReadInt("level"), int(leaving) + 10);
    AppLifecycle::Reset();
  }
}

TEST_F(StoreTest, SavingAClosedStoreFailsWithALogLine) {
  auto store = Store::Open(File());
  store->Close();
  // Writing to a closed store still changes the values in memory; it is the Save below that fails.
  // The write comes before the capture, so the single line counted is Save's own.
  store->WriteInt("late", 1);
  LogCapture log;
  EXPECT_FALSE(store->Save());
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(storetest::LogHas(log, "[store] cannot save"));
}

TEST_F(StoreTest, FolderAndFilesAreReadableByTheOwnerOnly) {
  const auto folder = dir / "data" / "ridgerun";
  // Neither folder exists yet, so the store has to create both levels, and each one must come out
  // as 0700.
  auto store = Store::OpenInDataDir(folder);
  store->WriteInt("levelMax", 1);
  store->Save();
  EXPECT_EQ(store->File(), folder / "progress.db");
  EXPECT_EQ(Mode(dir / "data"), 0700u);
  EXPECT_EQ(Mode(folder), 0700u);
  EXPECT_EQ(Mode(folder / "progress.db"), 0600u);
  // Checked while the store is open: the log file may be gone after closing, and Mode would then
  // give 0.
  EXPECT_EQ(Mode(folder / "progress.db-wal"), 0600u);
}

TEST_F(StoreTest, TheWriteAheadLogStaysBoundedAndIsEmptiedAtClose) {
  const auto wal = File().string() + "-wal";
  const std::string text(300 << 10, 'p');
  uintmax_t largest = 0;
  {
    auto store = Store::Open(File());
    for (int i = 0; i < 60; ++i) {
      store->WriteText("recording", text + std::to_string(i));
      store->WriteFloat("recording distance", static_cast<float>(i));
      ASSERT_TRUE(store->Save());
      // Measured after every save to catch the peak, since the size at the end alone could hide a
      // log that grew and was then cut back. The 3 MiB limit leaves room for about ten of these
      // 307,200-byte texts.
      largest = std::max(largest, std::filesystem::file_size(wal));
    }
  }
  // 60 saves of 300 KiB would be 18 MiB of log unbounded.
  EXPECT_LT(largest, 3u << 20);
  // Closing may delete the log or leave it empty, and both are accepted. Existence is tested first
  // because file_size throws for a missing path.
  EXPECT_TRUE(!std::filesystem::exists(wal) || std::filesystem::file_size(wal) == 0);
  auto store = Store::Open(File());
  EXPECT_EQ(store->ReadText("recording"), text + "59");
}

TEST_F(StoreTest, CurrentIsTheMostRecentlyOpenedLiveStore) {
  auto first = Store::OpenInMemory();
  EXPECT_EQ(&Store::Current(), first.get());
  auto second = Store::Open(File());
  EXPECT_EQ(&Store::Current(), second.get());
  // Written through Current and read through the owner, which shows that both are the same object.
  Store::Current().WriteInt("levelMax", 1);
  EXPECT_EQ(second->ReadInt("levelMax"), 1);
  // Destroying the newest store must hand Current back to the one opened before it, not leave it
  // pointing at the dead one.
  second.reset();
  EXPECT_EQ(&Store::Current(), first.get());
}

TEST_F(StoreTest, CurrentWithNoStoreOpenGivesATemporaryStoreAndSaysSoOnce) {
  LogCapture log;
  Store& temp = Store::Current();
  temp.WriteInt("levelMax", 1);
  EXPECT_EQ(Store::Current().ReadInt("levelMax"), 1);
  EXPECT_FALSE(temp.IsPersistent());
  // Current was called twice but the notice appears once; the second call found the same temporary
  // store, with the value still in it.
  EXPECT_EQ(log.Lines().size(), 1u);
  // The test does not own this store, so it takes its key out again instead of relying on the
  // store being destroyed.
  temp.Delete("levelMax");
}

TEST_F(StoreTest, AnInMemoryStoreWorksWithoutAFile) {
  auto store = Store::OpenInMemory();
  store->WriteText("recording", "abc");
  // Save succeeds here although nothing reaches a disk, unlike on a closed store, where it returns
  // false.
  EXPECT_TRUE(store->Save());
  EXPECT_EQ(store->ReadText("recording"), "abc");
  EXPECT_FALSE(store->IsPersistent());
  EXPECT_TRUE(store->File().empty());
}
