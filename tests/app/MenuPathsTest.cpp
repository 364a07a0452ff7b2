// Every way between the menus and play leaves exactly the screens the player should see, as the
// trace's `screens` shows them: the screen the player came from never stays drawn (and pressable)
// under the one the player went to.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunRidgerun.h"

namespace {

using testsupport::ReadAll;
using testsupport::RunRidgerunIn;
using testsupport::TempDir;

// Level 1 ridden with the throttle and a lean back held from "GO" (4.5 s) flips the vehicle over;
// the rider hits the ground at about 6.3 s, the crash screen shows about 2 s later, and a tap at
// 8.6 s stops its countdown and shows the crash sub-screen with its buttons.
constexpr const char* kCrash =
    "3.0 tap 640 360\n4.6 keydown Up\n4.6 keydown Left\n6.4 keyup Up\n6.4 keyup Left\n8.6 tap 640 360\n";
// Level 1 ridden for a moment, then paused.
constexpr const char* kPause = "3.0 tap 640 360\n5.0 keydown Escape\n5.05 keyup Escape\n";

// The trace's "screens" member of the first frame that starts at or after `at`.
std::string ScreensAt(const std::string& trace, double at) {
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    const size_t t = line.find("\"unscaledTime\":");
    if (t == std::string::npos || std::stod(line.substr(t + 15)) < at - 1e-6) continue;
    const size_t s = line.find("\"screens\":");
    return line.substr(s + 10, line.find(']', s) - s - 9);
  }
  return "(no frame at " + std::to_string(at) + " s)";
}

struct Step {
  double at;             ///< when the screens are looked at
  const char* expected;  ///< the trace's "screens" then
};

struct MenuPath {
  const char* name;
  bool ride;           ///< --ride 1, else a plain run from the title
  std::string script;  ///< the player's input
  std::vector<Step> steps;
};

TEST(MenuPaths, EachLeavesExactlyTheScreensThePlayerShouldSee) {
  const std::string buttons = "Canvas/LevelSelect/LevelList/Viewport/LevelButtons/";
  const MenuPath paths[] = {
      {"the level select's BACK, then a tap on the title and level 1",
       false,
       "0.4 tap 640 360\n0.8 click Canvas/LevelSelect/Back\n1.2 tap 640 360\n1.6 click " + buttons + "LevelButton1\n",
       {{0.5, "[\"_LevelSelect\"]"},
        {0.9, "[\"_MainMenu\"]"},
        {1.3, "[\"_LevelSelect\"]"},
        {1.7, "[\"_LoadScreen\"]"}}},
      {"Escape at \"Tap To Start\" back to the level select",
       false,
       "0.4 tap 640 360\n0.8 click " + buttons + "LevelButton1\n3.5 keydown Escape\n3.55 keyup Escape\n",
       {{3.4, "[\"_LoadScreen\"]"}, {3.6, "[\"_LevelSelect\"]"}}},
      {"credits and back",
       false,
       "0.4 tap 640 360\n0.8 click Canvas/LevelSelect/Credits\n1.2 click Canvas/CreditsPanel/Back\n",
       {{0.9, "[\"_CreditsPanel\"]"}, {1.3, "[\"_LevelSelect\"]"}}},
      {"the crash screen's LEVELS",
       true,
       std::string(kCrash) + "9.0 click Canvas/CrashedScreen/CrashedSubScreen/LevelSelect\n",
       {{8.7, "[\"_CrashedScreen\",\"_CrashedSubScreen\"]"}, {9.1, "[\"_LevelSelect\"]"}}},
      {"the crash screen's MAIN MENU, then a tap on the title",
       true,
       std::string(kCrash) + "9.0 click Canvas/CrashedScreen/CrashedSubScreen/MainMenu\n9.4 tap 640 360\n",
       {{9.1, "[\"_MainMenu\"]"}, {9.5, "[\"_LevelSelect\"]"}}},
      {"the pause screen's MAIN MENU",
       true,
       std::string(kPause) + "5.3 click Canvas/PausedScreen/MainMenu\n",
       {{5.1, "[\"_PausedScreen\"]"}, {5.4, "[\"_MainMenu\"]"}}},
      {"the pause screen's LEVELS",
       true,
       std::string(kPause) + "5.3 click Canvas/PausedScreen/LevelSelect\n",
       {{5.4, "[\"_LevelSelect\"]"}}},
  };
  for (const MenuPath& path : paths) {
    SCOPED_TRACE(path.name);
    TempDir dir("ridgerun-menu-paths");
    std::ofstream(dir / "script.txt") << path.script;
    std::vector<std::string> args = {"--headless", "--script", "script.txt", "--trace", "trace.jsonl", "--seconds"};
    args.push_back(std::to_string(path.steps.back().at + 0.2));
    if (path.ride) args.insert(args.end(), {"--ride", "1"});
    const auto r = RunRidgerunIn(dir.Path(), args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string trace = ReadAll(dir / "trace.jsonl");
    for (const Step& step : path.steps) EXPECT_EQ(ScreensAt(trace, step.at), step.expected) << "at " << step.at << " s";
  }
}

}  // namespace

namespace {

TEST(TouchButtons, ARideDrivenByKeysNeverShowsThemAndTheSettingShowsThemFromTheStart) {
  TempDir dir("ridgerun-touch-buttons");
  std::ofstream(dir / "keys.txt") << "3.0 tap 640 360\n4.6 keydown Up\n6.0 keydown Left\n6.3 keyup Left\n";
  std::filesystem::create_directories(dir / "phone");
  std::ofstream(dir / "phone/settings.json") << "{\"version\": 1, \"touchControls\": true}";
  for (const bool setting : {false, true}) {
    SCOPED_TRACE(setting ? "touchControls on" : "keys only");
    std::vector<std::string> args = {"--ride",    "1", "--headless", "--script",   "keys.txt",
                                     "--seconds", "8", "--trace",    "trace.jsonl"};
    if (setting) args.insert(args.end(), {"--config-dir", "phone"});
    const auto r = RunRidgerunIn(dir.Path(), args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(ReadAll(dir / "trace.jsonl"));
    int playFrames = 0, withButtons = 0;
    for (std::string line; std::getline(lines, line);) {
      if (line.find("\"_GameScreen2\"") == std::string::npos) continue;
      ++playFrames;
      withButtons += line.find("\"Canvas/InGameGUI/GameScreen1/Accelerate/") != std::string::npos;
    }
    EXPECT_GT(playFrames, 100);
    EXPECT_EQ(withButtons, setting ? playFrames : 0);
  }
}

}  // namespace
