// The player's settings as the game itself reads them: a remapped key chosen in one run drives
// the next, a damaged file is kept aside and the game starts with the defaults, and a headless
// run without --config-dir never touches the player's config folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "game/flow/Settings.h"
#include "support/RunRidgerun.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// Level 1's scripted ride with the throttle on Space instead of the Up arrow.
std::string SpaceThrottleScript(const TempDir& dir) {
  const std::string ride = testsupport::ReadAll(fs::path(RIDGERUN_SOURCE_DIR) / "tests/game/rides/level1.txt");
  const fs::path script = dir / "space.txt";
  std::ofstream(script) << std::regex_replace(ride, std::regex("key(down|up) Up"), "key$1 Space");
  return script.string();
}

testsupport::RunResult Ride(const TempDir& dir, const std::string& script, const std::vector<std::string>& more) {
  std::vector<std::string> args = {"--edition",  "BikeCoast", "--ride",     "1",
                                   "--headless", "--seconds", "45",         "--until-finish",
                                   "--script",   script,      "--data-dir", (dir / "data").string()};
  args.insert(args.end(), more.begin(), more.end());
  fs::remove_all(dir / "data");
  return testsupport::RunRidgerunIn(dir.Path(), args);
}

TEST(SettingsRun, AKeyRemappedInOneRunDrivesTheNext) {
  TempDir dir("ridgerun-settings-run");
  const std::string script = SpaceThrottleScript(dir);
  // Space throttles nothing by default.
  EXPECT_EQ(Ride(dir, script, {}).status, 3);
  // The remapping saved as the settings screen saves it, then a new run of the game.
  game::SettingsFile::Load(dir / "config");
  std::string error;
  ASSERT_TRUE(game::Settings::Current().Bind(game::Action::Throttle, engine::Key::Space, error)) << error;
  ASSERT_TRUE(game::SettingsFile::Save(error)) << error;
  game::SettingsFile::UseNone();
  game::Settings::Current() = game::Settings();
  const auto r = Ride(dir, script, {"--config-dir", (dir / "config").string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(testsupport::ReadAll(dir / "config/settings.json").find("\"throttle\": \"Space\""), std::string::npos);
}

TEST(SettingsRun, AutoThrottleRidesLevel1WithNoThrottleKey) {
  TempDir dir("ridgerun-settings-run");
  const std::string ride = testsupport::ReadAll(fs::path(RIDGERUN_SOURCE_DIR) / "tests/game/rides/level1.txt");
  std::ofstream(dir / "leans.txt") << std::regex_replace(ride, std::regex(".*key(down|up) Up.*"), "");
  fs::create_directories(dir / "config");
  std::ofstream(dir / "config/settings.json") << "{\"version\": 1, \"autoThrottle\": true}";
  EXPECT_EQ(Ride(dir, (dir / "leans.txt").string(), {}).status, 3) << "without it the bike stands still";
  const auto r = Ride(dir, (dir / "leans.txt").string(), {"--config-dir", (dir / "config").string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST(SettingsRun, ADamagedFileIsKeptAsideAndTheGameStartsWithTheDefaults) {
  TempDir dir("ridgerun-settings-run");
  fs::create_directories(dir / "config");
  std::ofstream(dir / "config/settings.json") << "{\"version\": 1, \"controls\": ";
  const auto r = testsupport::RunRidgerunIn(
      dir.Path(), {"--ride", "1", "--headless", "--seconds", "1", "--config-dir", (dir / "config").string(), "--log",
                   (dir / "log.txt").string(), "--data-dir", (dir / "data").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir / "config/settings.json.damaged"));
  EXPECT_FALSE(fs::exists(dir / "config/settings.json"));
  const std::string log = testsupport::ReadAll(dir / "log.txt");
  EXPECT_NE(log.find("kept aside as settings.json.damaged; using the default settings"), std::string::npos) << log;
}

TEST(SettingsRun, AHeadlessRunWithoutConfigDirLeavesThePlayersConfigAlone) {
  TempDir dir("ridgerun-settings-run");
  fs::create_directories(dir / "xdg/ridgerun");
  std::ofstream(dir / "xdg/ridgerun/settings.json") << "not settings";
  const auto r = testsupport::RunRidgerunIn(dir.Path(), {"--ride", "1", "--headless", "--seconds", "1"},
                                            {{"XDG_CONFIG_HOME", (dir / "xdg").string()}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(testsupport::ReadAll(dir / "xdg/ridgerun/settings.json"), "not settings");
  EXPECT_FALSE(fs::exists(dir / "xdg/ridgerun/settings.json.damaged"));
}

}  // namespace
