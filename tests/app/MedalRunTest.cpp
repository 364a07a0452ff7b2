// Medals through the ridgerun program itself: the scripted quad ride of the first course, on the
// shipped content (no par file: no medal) and on a copy whose setting has a par for it, with the
// interface tree dumped on the finish screen and on the level select after it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/ResourceStore.h"
#include "engine/core/Log.h"
#include "game/content/GameContent.h"
#include "game/flow/ParTimes.h"
#include "support/RunRidgerun.h"

namespace {

using testsupport::ReadAll;
using testsupport::RunRidgerunIn;
using testsupport::TempDir;

const std::filesystem::path kSource = RIDGERUN_SOURCE_DIR;
const std::string kButtons = "Canvas/LevelSelect/LevelList/Viewport/LevelButtons/";

// The dump's line for the object at `path` ("" when there is none).
std::string DumpLine(const std::string& dump, const std::string& path) {
  const size_t at = dump.find("{\"path\":\"" + path + "\",");
  return at == std::string::npos ? "" : dump.substr(at, dump.find('\n', at) - at);
}

// The medal a dumped disc shows: None while hidden, else the medal whose colour it has.
game::Medal DumpedMedal(const std::string& line) {
  if (line.find("\"active\":true") == std::string::npos) return game::Medal::None;
  const size_t at = line.find("\"colour\":[");
  if (at == std::string::npos) return game::Medal::None;
  const char* p = line.c_str() + at + 10;
  float c[4];
  for (float& v : c) {
    char* end = nullptr;
    v = std::strtof(p, &end);
    p = end + 1;
  }
  for (game::Medal m : {game::Medal::Gold, game::Medal::Silver, game::Medal::Bronze}) {
    const engine::Color t = game::MedalColour(m);
    if (std::abs(c[0] - t.r) < 1e-4f && std::abs(c[1] - t.g) < 1e-4f && std::abs(c[2] - t.b) < 1e-4f) return m;
  }
  ADD_FAILURE() << "a disc shown in no medal's colour: " << line;
  return game::Medal::None;
}

struct Ride {
  int status;
  std::string dump, err;
};

// QuadCoast's level 1 under the quad's ride script plus `extra` script lines, dumped at `at` s.
Ride RideLevelOne(const TempDir& dir, const std::string& name, const std::string& extra, double at,
                  const std::filesystem::path& content) {
  const std::filesystem::path script = dir / (name + ".txt");
  std::ofstream(script) << ReadAll(kSource / "tests/game/rides/level1-quad.txt") << extra;
  const auto r =
      RunRidgerunIn(dir.Path(),
                    {"--edition", "QuadCoast", "--ride", "1", "--headless", "--seconds", std::to_string(at + 0.5),
                     "--script", script.string(), "--data-dir", (dir / (name + "-store")).string(), "--dump-ui",
                     name + ".json", "--at", std::to_string(at)},
                    {{"RIDGERUN_CONTENT_DIR", content.string()}});
  return {r.status, ReadAll(dir / (name + ".json")), r.err};
}

TEST(MedalRun, TheFinishAndTheLevelButtonShowTheMedalAgainstTheSettingsParAndNoneWithoutOne) {
  TempDir dir("ridgerun-medal-run");
  // A copy of the content without the coast setting's par file: the finish shows no medal.
  const std::filesystem::path content = dir / "content";
  std::filesystem::copy(kSource / "content", content, std::filesystem::copy_options::recursive);
  std::filesystem::remove(content / "settings/coast/ParTimes.json");
  const Ride plain = RideLevelOne(dir, "plain", "", 41.0, content);
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string label = DumpLine(plain.dump, "Canvas/WinScreen/WinLabel");
  const size_t at = label.find("\"text\":\"YOUR TIME: 00:");
  ASSERT_NE(at, std::string::npos) << "the finish screen is not up: " << label;
  EXPECT_EQ(DumpedMedal(DumpLine(plain.dump, "Canvas/WinScreen/Medal")), game::Medal::None);
  const std::string shown = label.substr(at + 8, label.find('"', at + 8) - at - 8);  // YOUR TIME: 00:SS:HH
  const float seconds = std::stof(shown.substr(14, 2)) + std::stof(shown.substr(17, 2)) / 100.f;

  // Now the coast setting sets the quad's par a little under that time.
  std::filesystem::create_directories(content / "settings/coast");
  std::ofstream(content / "settings/coast/ParTimes.json")
      << "{\"template\": {\"name\": \"ParTimes\", \"components\": [{\"type\": \"ParTimes\", \"fields\": "
      << "{\"motorbike\": [1], \"quad\": [" << seconds / 1.07f << "]}}]}}";
  const Ride finish = RideLevelOne(dir, "finish", "", 41.0, content);
  ASSERT_EQ(finish.status, 0) << finish.err;
  EXPECT_EQ(DumpedMedal(DumpLine(finish.dump, "Canvas/WinScreen/Medal")), game::Medal::Silver);
  EXPECT_EQ(DumpLine(finish.dump, "Canvas/WinScreen/WinLabel"), label) << "the finish text stays as it was";

  // On to the level select: level 1's button shows its new best time's medal, level 2 none.
  const Ride levels = RideLevelOne(dir, "levels", "41.2 click Canvas/WinScreen/LevelSelect\n", 42.0, content);
  ASSERT_EQ(levels.status, 0) << levels.err;
  EXPECT_EQ(DumpedMedal(DumpLine(levels.dump, kButtons + "LevelButton1/Medal")), game::Medal::Silver);
  EXPECT_EQ(DumpedMedal(DumpLine(levels.dump, kButtons + "LevelButton2/Medal")), game::Medal::None);
  EXPECT_NE(DumpLine(levels.dump, kButtons + "LevelButton1/Label").find("\"text\":\"Level 1 - " + shown.substr(11)),
            std::string::npos)
      << DumpLine(levels.dump, kButtons + "LevelButton1/Label");
}

TEST(ParTimesTool, WritesTheRunTimeEachSolutionsReplayStoresUnderAnyNaiveFinishAndKeepsTheOtherEditionsPars) {
  if (std::system("python3 --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  TempDir dir("ridgerun-par-tool");
  const std::filesystem::path content = dir / "content";
  std::filesystem::copy(kSource / "content", content, std::filesystem::copy_options::recursive);
  std::filesystem::create_directories(content / "solutions/QuadCoast");
  std::filesystem::copy_file(kSource / "tests/game/rides/level1-quad.txt", content / "solutions/QuadCoast/Level1.txt",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove(content / "solutions/QuadCoast/Level2.txt");  // a level without a solution
  std::filesystem::create_directories(content / "settings/coast");
  std::ofstream(content / "settings/coast/ParTimes.json")
      << R"({"template": {"name": "ParTimes", "components": [{"type": "ParTimes", "fields": {"motorbike": [12.5]}}]}})";

  const std::string command = "python3 " + (kSource / "scripts/par-times.py").string() + " --bin " +
                              RIDGERUN_BINARY_DIR + "/ridgerun --jobs 2 --content " + content.string() +
                              " QuadCoast >" + (dir / "tool.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadAll(dir / "tool.txt");

  // What the game itself stores for that ride: its best time.
  const std::filesystem::path store = dir / "store";
  const auto ride =
      RunRidgerunIn(dir.Path(),
                    {"--edition", "QuadCoast", "--ride", "1", "--headless", "--seconds", "50", "--until-finish",
                     "--script", (content / "solutions/QuadCoast/Level1.txt").string(), "--data-dir", store.string()},
                    {{"RIDGERUN_CONTENT_DIR", content.string()}});
  ASSERT_EQ(ride.status, 0) << ride.err;
  const auto dump = RunRidgerunIn(dir.Path(), {"store-dump", "--data-dir", store.string(), "--edition", "QuadCoast"});
  const std::string key = "\"best1\": {\"type\": \"float\", \"value\": ";
  const size_t at = dump.out.find(key);
  ASSERT_NE(at, std::string::npos) << dump.out.substr(0, 200);
  const float best = std::stof(dump.out.substr(at + key.size()));

  engine::Log::SetStderr(false);
  std::string error;
  auto resources = game::OpenContent(content, nullptr, error, "coast");
  ASSERT_TRUE(resources) << error;
  const auto par = game::FindParTime(*resources, game::GameName::QuadCoast, 1);
  ASSERT_TRUE(par) << ReadAll(content / "settings/coast/ParTimes.json");
  // A naive player's finish (held throttle, on one life) is never worth gold: the par is the
  // solution's time, or 10 ms under the fastest naive finish when that is faster.
  const auto naive = RunRidgerunIn(dir.Path(),
                                   {"--edition", "QuadCoast", "--ride", "1", "--headless", "--seconds", "60", "--naive",
                                    "held", "--lives", "1", "--data-dir", (dir / "naive").string()},
                                   {{"RIDGERUN_CONTENT_DIR", content.string()}});
  const auto naiveDump =
      RunRidgerunIn(dir.Path(), {"store-dump", "--data-dir", (dir / "naive").string(), "--edition", "QuadCoast"});
  const size_t naiveAt = naiveDump.out.find(key);
  ASSERT_NE(naiveAt, std::string::npos) << naive.out << naiveDump.out.substr(0, 200);
  const float naiveBest = std::stof(naiveDump.out.substr(naiveAt + key.size()));
  EXPECT_LE(*par, best + 0.0006f);
  EXPECT_LE(*par, naiveBest - 0.0094f);
  if (best < naiveBest - 0.0106f) {
    EXPECT_NEAR(*par, best, 0.0006f);
    EXPECT_EQ(game::MedalFor(best, par), game::Medal::Gold) << "the solution's own ride earns gold";
  }
  EXPECT_NE(game::MedalFor(naiveBest, par), game::Medal::Gold) << "a naive finish never earns gold";
  EXPECT_EQ(game::FindParTime(*resources, game::GameName::QuadCoast, 2), std::nullopt) << "no solution, no par";
  EXPECT_EQ(game::FindParTime(*resources, game::GameName::BikeCoast, 1), 12.5f) << "the motorbike's par stays";
  EXPECT_TRUE(resources->Errors().empty());
  engine::Log::SetStderr(true);
}

}  // namespace
