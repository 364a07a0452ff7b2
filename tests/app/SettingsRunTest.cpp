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
  // Reads the recorded Up-arrow ride from the source tree, so this script keeps the timing and
  // leans of the original.
  const std::string ride = testsupport::ReadAll(fs::path(RIDGERUN_SOURCE_DIR) / "tests/game/rides/level1.txt");
  const fs::path script = dir / "space.txt";
  // `$1` puts back whichever of "down" or "up" was matched, so "keydown Up" becomes "keydown
  // Space" and the other keys stay as they are. The stream is a temporary that closes at the end
  // of the statement, so the file is complete before its path is handed to a run.
  std::ofstream(script) << std::regex_replace(ride, std::regex("key(down|up) Up"), "key$1 Space");
  return script.string();
}

// Rides level 1 with `script` and returns the run's result, with `more` appended to the arguments.
// The tests read status 0 as a finished ride and status 3 as one that had not finished when its 45
// seconds ran out.
testsupport::RunResult Ride(const TempDir& dir, const std::string& script, const std::vector<std::string>& more) {
  std::vector<std::string> args = {"--edition",  "BikeCoast", "--ride",     "1",
                                   "--headless", "--seconds", "45",         "--until-finish",
                                   "--script",   script,      "--data-dir", (dir / "data").string()};
  args.insert(args.end(), more.begin(), more.end());
  // The data folder goes before the ride, so progress left by an earlier run in the same test
  // cannot change the result. The config folder lies beside it and survives, which lets a setting
  // pass from one run to the next.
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
  // Save takes no path: it writes to the config folder given to Load above, so Load has to come
  // first even though there is no file to read yet.
  ASSERT_TRUE(game::SettingsFile::Save(error)) << error;
  game::SettingsFile::UseNone();
  // The current settings are shared by the whole test process. Putting fresh ones in their place
  // keeps the Space binding out of later tests and leaves the saved file as the thing that carries
  // it into the next run.
  game::Settings::Current() = game::Settings();
  // The same script that ended with status 3 above now has to finish; the config folder is the one
  // difference between the two rides.
  const auto r = Ride(dir, script, {"--config-dir", (dir / "config").string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // Read after the ride, so this also shows that the game left the saved binding in place.
  EXPECT_NE(testsupport::ReadAll(dir / "config/settings.json").find("\"throttle\": \"Space\""), std::string::npos);
}

// The last trace line's text of `label` ("" when absent).
std::string LastLabel(const fs::path& trace, const std::string& label) {
  const std::string text = testsupport::ReadAll(trace);
  // Finds the last "frame" key and steps back to the brace that opens its object, so the search
  // below starts in the last trace line and cannot pick up a label from an earlier frame.
  const size_t lastLine = text.rfind('{', text.rfind("\"frame\""));
  // The key includes the colon and the opening quote of the value, so a label that merely begins
  // with the same path does not match.
  const std::string key = "\"" + label + "\":\"";
  const size_t at = text.find(key, lastLine);
  if (at == std::string::npos) return "";
  const size_t from = at + key.size();
  // The value ends at the next quote. The labels read in this test contain no quotes of their own,
  // so no unescaping is needed.
  return text.substr(from, text.find('"', from) - from);
}

TEST(SettingsRun, AKeyChosenOnTheSettingsScreenIsSavedAndDrivesTheNextRun) {
  TempDir dir("ridgerun-settings-run");
  // The title, the level select, the settings; down to the throttle row with the keyboard, then
  // S (the brake's: refused), then Space, then back.
  std::ofstream(dir / "menu.txt") << "1 tap 640 360\n"
                                     "3 click Canvas/LevelSelect/Settings\n"
                                     "4 keydown Down\n4 keyup Down\n4.2 keydown Down\n4.2 keyup Down\n"
                                     "4.4 keydown Down\n4.4 keyup Down\n4.6 keydown Down\n4.6 keyup Down\n"
                                     "4.8 keydown Down\n4.8 keyup Down\n5 keydown Down\n5 keyup Down\n"
                                     "5.5 keydown Return\n5.5 keyup Return\n"
                                     "6 keydown S\n6 keyup S\n"
                                     "6.5 padbutton A down\n6.6 padbutton A up\n"
                                     "7 keydown Space\n7 keyup Space\n";
  const std::vector<std::string> config = {"--config-dir", (dir / "config").string()};
  // The order of this list matters: the second run overwrites position 4, the seconds, and
  // position 6, the trace file. The first run stops at 6.5 s, after S is pressed at 6 s and before
  // Space at 7 s, so its last trace line shows the refusal.
  std::vector<std::string> args = {"--headless",
                                   "--script",
                                   (dir / "menu.txt").string(),
                                   "--seconds",
                                   "6.5",
                                   "--trace",
                                   (dir / "t1.json").string(),
                                   "--data-dir",
                                   (dir / "data").string()};
  // Appended at the end so that positions 4 and 6 keep their meaning.
  args.insert(args.end(), config.begin(), config.end());
  auto r = testsupport::RunRidgerunIn(dir.Path(), args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(LastLabel(dir / "t1.json", "Canvas/SettingsPanel/Message"),
            "S is already the key for brake; choose another key, or give brake a different one first");
  EXPECT_EQ(LastLabel(dir / "t1.json", "Canvas/SettingsPanel/throttle/Label"), "> THROTTLE: W <")
      << "refused: the old key stays, the focus on its row";
  // The second run replays the whole menu script from the start, and 8 s takes it past the Space
  // press at 7 s.
  args[4] = "8";
  args[6] = (dir / "t2.json").string();
  r = testsupport::RunRidgerunIn(dir.Path(), args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(LastLabel(dir / "t2.json", "Canvas/SettingsPanel/throttle/Label"), "> THROTTLE: Space <");
  // A new run of the game rides with it.
  r = Ride(dir, SpaceThrottleScript(dir), config);
  // Ride clears the data folder but not the config folder, so Space can drive the bike here only
  // because the settings screen saved it.
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST(SettingsRun, SettingsOpenFromThePauseScreenAndGoBackToIt) {
  TempDir dir("ridgerun-settings-run");
  std::ofstream(dir / "pause.txt") << "3 tap 640 360\n6 keydown Escape\n6 keyup Escape\n"
                                      "7 click Canvas/PausedScreen/Settings\n"
                                      "8 keydown Escape\n8 keyup Escape\n";
  // Replays the same script from the beginning, cuts it off at `seconds` and returns the last
  // frame's trace line. Stopping at different times thus shows different moments of one course of
  // events.
  const auto at = [&](const char* seconds) {
    const auto r = testsupport::RunRidgerunIn(
        dir.Path(), {"--ride", "1", "--headless", "--script", (dir / "pause.txt").string(), "--seconds", seconds,
                     "--trace", (dir / "t.json").string(), "--data-dir", (dir / "data").string()});
    // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has to return
    // a string.
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string text = testsupport::ReadAll(dir / "t.json");
    return text.substr(text.rfind("{\"frame\""));
  };
  // 7.5 s falls between the click on Settings at 7 s and the second Escape at 8 s.
  const std::string open = at("7.5");
  EXPECT_NE(open.find("\"Canvas/SettingsPanel/Title\":\"SETTINGS\""), std::string::npos) << open;
  // The pause screen must be gone from the frame while the settings are shown, not merely lie
  // behind them.
  EXPECT_EQ(open.find("_PausedScreen"), std::string::npos) << open;
  // 8.5 s is after the second Escape, which has to close the settings and not resume the ride.
  const std::string back = at("8.5");
  EXPECT_NE(back.find("_PausedScreen"), std::string::npos) << back;
  EXPECT_NE(back.find("\"timeScale\":0"), std::string::npos) << "still paused: " << back;
}

TEST(SettingsRun, AutoThrottleRidesLevel1WithNoThrottleKey) {
  TempDir dir("ridgerun-settings-run");
  const std::string ride = testsupport::ReadAll(fs::path(RIDGERUN_SOURCE_DIR) / "tests/game/rides/level1.txt");
  // The dot does not match a line break, so each throttle line is emptied but its break stays. The
  // leans keep their own lines and times.
  std::ofstream(dir / "leans.txt") << std::regex_replace(ride, std::regex(".*key(down|up) Up.*"), "");
  fs::create_directories(dir / "config");
  // Names just the one setting, so the run also has to accept a file that leaves out the controls.
  std::ofstream(dir / "config/settings.json") << "{\"version\": 1, \"autoThrottle\": true}";
  // The control ride: the config file already exists, but without --config-dir it has no effect,
  // so the leans alone do not reach the finish.
  EXPECT_EQ(Ride(dir, (dir / "leans.txt").string(), {}).status, 3) << "without it the bike stands still";
  const auto r = Ride(dir, (dir / "leans.txt").string(), {"--config-dir", (dir / "config").string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST(SettingsRun, ADamagedFileIsKeptAsideAndTheGameStartsWithTheDefaults) {
  TempDir dir("ridgerun-settings-run");
  fs::create_directories(dir / "config");
  // Valid JSON up to the point where it breaks off before the value of "controls", like a file
  // whose writing was interrupted.
  std::ofstream(dir / "config/settings.json") << "{\"version\": 1, \"controls\": ";
  const auto r = testsupport::RunRidgerunIn(
      dir.Path(), {"--ride", "1", "--headless", "--seconds", "1", "--config-dir", (dir / "config").string(), "--log",
                   (dir / "log.txt").string(), "--data-dir", (dir / "data").string()});
  // Without --until-finish, a run that reaches its time limit ends with status 0, so this shows
  // that the damaged file did not stop the game.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir / "config/settings.json.damaged"));
  // Together with the check above, this shows that the file was moved and not copied; a copy would
  // leave the damaged one to be read again at the next start.
  EXPECT_FALSE(fs::exists(dir / "config/settings.json"));
  const std::string log = testsupport::ReadAll(dir / "log.txt");
  EXPECT_NE(log.find("kept aside as settings.json.damaged; using the default settings"), std::string::npos) << log;
}

TEST(SettingsRun, AHeadlessRunWithoutConfigDirLeavesThePlayersConfigAlone) {
  TempDir dir("ridgerun-settings-run");
  fs::create_directories(dir / "xdg/ridgerun");
  std::ofstream(dir / "xdg/ridgerun/settings.json") << "not settings";
  // XDG_CONFIG_HOME stands for the player's config folder and points into the temporary folder, so
  // the test stays away from the real one whatever the game does.
  const auto r = testsupport::RunRidgerunIn(dir.Path(), {"--ride", "1", "--headless", "--seconds", "1"},
                                            {{"XDG_CONFIG_HOME", (dir / "xdg").string()}});
  EXPECT_EQ(r.status, 0) << r.err;
  // The text is no valid settings file, so a run that loaded it would have moved it aside as in
  // the test above. Unchanged text and no .damaged file show that it was left alone.
  EXPECT_EQ(testsupport::ReadAll(dir / "xdg/ridgerun/settings.json"), "not settings");
  EXPECT_FALSE(fs::exists(dir / "xdg/ridgerun/settings.json.damaged"));
}

}  // namespace
