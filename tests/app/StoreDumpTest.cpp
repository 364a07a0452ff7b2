// `ridgerun store-dump`: the edition's own store as sorted JSON, and a missing or damaged store
// named without anything being created, changed or moved aside.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Options.h"
#include "app/Paths.h"
#include "app/StoreDump.h"
#include "engine/core/Log.h"
#include "engine/store/Store.h"
#include "game/flow/Edition.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary data folder and runs the command in-process through Dump, so
// the exit status, the two streams and the folder's contents can be checked separately.
class StoreDumpTest : public ::testing::Test {
protected:
  // The stderr switch is shared by the whole process, so the destructor turns it back on for the
  // tests that run after this one.
  StoreDumpTest() { engine::Log::SetStderr(false); }
  ~StoreDumpTest() override { engine::Log::SetStderr(true); }
  int Dump(const std::string& edition = "") {
    ridgerun::Options o;
    o.command = ridgerun::Command::StoreDump;
    o.dataDir = dir.string();
    o.edition = edition;
    // Both streams are emptied first, since a test may call Dump several times and compares the
    // whole of what the latest call printed.
    out.str("");
    err.str("");
    return ridgerun::RunStoreDump(o, out, err);
  }
  // Every file below the data folder with its size, to see that nothing changed.
  std::string Listing() const {
    std::string list;
    // An empty folder gives an empty string, which the missing-store test relies on.
    for (const auto& e : fs::recursive_directory_iterator(dir))
      list += e.path().string() + (e.is_regular_file() ? " " + std::to_string(e.file_size()) : "") + "\n";
    return list;
  }

  // Must stay above `dir`: members are initialised in the order they are declared, and `dir` takes
  // its path from this one.
  testsupport::TempDir temp{"ridgerun-dump"};
  fs::path dir = temp.Path();
  std::ostringstream out, err;
};

TEST_F(StoreDumpTest, PrintsTheEditionsStoreSortedWithTypes) {
  {
    // The inner scopes close both stores before the listing is taken and the dump reads the files.
    auto store = engine::Store::Open(ridgerun::EditionStoreFile(dir, game::GameName::QuadCoast));
    store->WriteInt("levelMax", 2);
    store->WriteFloat("best1", 83.25f);
    store->WriteText("CheckPoint1", "CheckPoint \"2\"");
    store->Save();
  }
  {
    auto other = engine::Store::Open(ridgerun::EditionStoreFile(dir, game::GameName::BikeSnow));
    // There is no Save here, so the dump of BikeSnow below also depends on the value reaching the
    // file by the time the store goes out of scope.
    other->WriteInt("levelMax", 7);
  }
  const std::string before = Listing();
  ASSERT_EQ(Dump("QuadCoast"), 0) << err.str();
  // The keys come in byte order, capitals first: 'C' (67), 'b' (98), 'l' (108). 83.25 is exact in
  // binary, so it prints without rounding digits, and the quotes inside the text come out escaped.
  EXPECT_EQ(out.str(),
            "{\"CheckPoint1\": {\"type\": \"text\", \"value\": \"CheckPoint \\\"2\\\"\"}, "
            "\"best1\": {\"type\": \"float\", \"value\": 83.25}, \"levelMax\": {\"type\": \"int\", \"value\": 2}}\n");
  ASSERT_EQ(Dump("BikeSnow"), 0) << err.str();
  EXPECT_EQ(out.str(), "{\"levelMax\": {\"type\": \"int\", \"value\": 7}}\n") << "each edition keeps its own store";
  EXPECT_EQ(Listing(), before) << "the dump changed the data folder";
}

TEST_F(StoreDumpTest, AMissingStoreIsNamedAndNothingIsCreated) {
  EXPECT_EQ(Dump("QuadRuins"), 1);
  EXPECT_NE(err.str().find("QuadRuins edition has no progress store"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("missing"), std::string::npos) << err.str();
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(Listing(), "") << "nothing was created";
}

TEST_F(StoreDumpTest, ADamagedStoreIsNamedAndLeftAsItIs) {
  const fs::path file = ridgerun::EditionStoreFile(dir, game::GameName::QuadCoast);
  // Opening an output stream does not make missing folders, so the store's folder is made by hand.
  fs::create_directories(file.parent_path());
  // The unnamed stream closes at the end of this statement, so the text is in the file before its
  // size is listed.
  std::ofstream(file) << "this is not a database, it is a note";
  const std::string before = Listing();
  EXPECT_EQ(Dump("QuadCoast"), 1);
  EXPECT_NE(err.str().find("is damaged"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find(file.string()), std::string::npos) << err.str();
  EXPECT_EQ(Listing(), before) << "the damaged file is neither changed nor moved aside";
}

}  // namespace

namespace {

// The single store of earlier versions becomes the build's edition's, once; other editions start
// afresh, and the old file is left as it was.
TEST_F(StoreDumpTest, TheEarlierSharedStoreBecomesTheBuildsEditionsStore) {
  {
    auto shared = engine::Store::Open(dir / "progress.db");
    shared->WriteInt("levelMax", 4);
  }
  // Picks an edition that is certainly not the one built: BikeHills normally, QuadHills when
  // BikeHills is the build's own.
  const game::GameName other =
      game::BuildEdition() == game::GameName::BikeHills ? game::GameName::QuadHills : game::GameName::BikeHills;
  // The other edition is opened first, while the shared store has not yet been taken over, so its
  // missing value cannot be put down to the store having been used up already.
  EXPECT_FALSE(ridgerun::OpenEditionStore(dir, other)->Has("levelMax")) << "other editions start afresh";
  EXPECT_EQ(ridgerun::OpenEditionStore(dir, game::BuildEdition())->ReadInt("levelMax"), 4);
  EXPECT_EQ(engine::Store::Open(dir / "progress.db")->ReadInt("levelMax"), 4) << "the old store is kept";
  // The shared store still holds 4 at this point, so reading 6 afterwards shows that opening the
  // edition's store again does not copy the old value over the new one.
  ridgerun::OpenEditionStore(dir, game::BuildEdition())->WriteInt("levelMax", 6);
  EXPECT_EQ(ridgerun::OpenEditionStore(dir, game::BuildEdition())->ReadInt("levelMax"), 6)
      << "an edition's own store is never replaced";
}

}  // namespace
