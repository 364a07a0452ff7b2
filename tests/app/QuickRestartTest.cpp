// The quick restart, through the runner and its trace: with the setting on, R gives the player
// the vehicle back within a second and a crash is ridden again within three and a half; with it
// off, the restarts keep their whole routine ("LOADING" for 2 s, "Tap To Start", a 1.5 s count).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/NumberText.h"
#include "support/RunRidgerun.h"

namespace {

using testsupport::ReadAll;
using testsupport::RunRidgerunIn;
using testsupport::TempDir;

struct Frame {
  double t = 0.0;
  std::string line;
  bool Has(const std::string& part) const { return line.find(part) != std::string::npos; }
  bool PlayRunning() const { return Has("\"_GameScreen2\"") && !Has("\"_LoadScreen\""); }
  // The vehicle's speed over the ground, or -1 without a vehicle.
  double Speed() const {
    const size_t at = line.find("\"velocity\":[");
    if (at == std::string::npos) return -1.0;
    std::istringstream in(line.substr(at + 12));
    double x = 0, y = 0, z = 0;
    char comma = 0;
    in >> x >> comma >> y >> comma >> z;
    return std::hypot(x, z);
  }
};

struct RideRun {
  std::vector<Frame> frames;
  std::vector<std::string> log;
  std::string settings;  ///< the settings file after the run

  // The first frame at or after `from` for which `pred` holds.
  template <typename Pred>
  const Frame* First(double from, Pred pred) const {
    for (const Frame& f : frames)
      if (f.t >= from - 1e-6 && pred(f)) return &f;
    return nullptr;
  }
  const Frame* FirstWith(double from, const std::string& part) const {
    return First(from, [&](const Frame& f) { return f.Has(part); });
  }
  double LoggedAt(const std::string& text) const {
    for (const std::string& line : log)
      if (line.find(text) != std::string::npos) {
        const size_t a = line.find(' ') + 1;
        return engine::ParseDouble(line.substr(a, line.find(' ', a) - a)).value_or(-1.0);
      }
    return -1.0;
  }
};

// Rides level 1 under `script` for `seconds`, with the quick restart on or off in the settings.
RideRun Ride(const std::string& script, double seconds, bool quick, const std::string& extraSettings = "") {
  TempDir dir("ridgerun-quick-restart");
  std::filesystem::create_directories(dir / "config");
  std::ofstream(dir / "config/settings.json")
      << "{\"version\": 1, \"quickRestart\": " << (quick ? "true" : "false") << extraSettings << "}";
  std::ofstream(dir / "script.txt") << script;
  const auto r = RunRidgerunIn(
      dir.Path(), {"--ride", "1", "--headless", "--script", "script.txt", "--seconds", engine::FormatFixed(seconds, 2),
                   "--trace", "trace.jsonl", "--log", "log.txt", "--config-dir", "config"});
  EXPECT_EQ(r.status, 0) << r.err;
  RideRun run;
  std::istringstream trace(ReadAll(dir / "trace.jsonl"));
  for (std::string line; std::getline(trace, line);) {
    const size_t at = line.find("\"unscaledTime\":");
    run.frames.push_back({engine::ParseDouble(line.substr(at + 15, line.find(',', at) - at - 15)).value_or(-1), line});
  }
  std::istringstream log(ReadAll(dir / "log.txt"));
  for (std::string line; std::getline(log, line);) run.log.push_back(line);
  run.settings = ReadAll(dir / "config/settings.json");
  return run;
}

constexpr const char* kLoading = "\"Canvas/LoadScreen/LoadingLabel\":\"LOADING\"";
constexpr const char* kTapToStart = "\"Canvas/LoadScreen/LoadingLabel\":\"Tap To Start\"";

TEST(QuickRestart, RGivesTheVehicleBackWithinASecondAndTheFirstLoadKeepsItsWholeRoutine) {
  // The tap at 3.0 s starts the run ("GO" at 4.5 s), the throttle is held from 4.6 s, R at 8 s.
  const std::string script = "3.0 tap 640 360\n4.6 keydown Up\n8.0 keydown R\n8.05 keyup R\n";
  const RideRun quick = Ride(script, 10.0, true);
  ASSERT_NE(quick.FirstWith(0.0, kTapToStart), nullptr) << "the level's first load asks for the tap";
  EXPECT_GE(quick.FirstWith(0.0, kTapToStart)->t, 2.0);
  const Frame* reload = quick.FirstWith(8.0, kLoading);
  ASSERT_NE(reload, nullptr);
  EXPECT_EQ(quick.FirstWith(8.0, kTapToStart), nullptr) << "no tap prompt on a quick restart";
  const Frame* control =
      quick.First(8.0, [&](const Frame& f) { return f.t > reload->t && f.PlayRunning() && f.Speed() > 0.5; });
  ASSERT_NE(control, nullptr) << "the vehicle never moved again";
  EXPECT_LE(control->t - 8.0, 1.0) << "from R to moving under the throttle";

  const RideRun full = Ride(script, 12.0, false);
  const Frame* slow = full.FirstWith(8.0, kLoading);
  ASSERT_NE(slow, nullptr);
  const Frame* prompt = full.FirstWith(slow->t, kTapToStart);
  ASSERT_NE(prompt, nullptr);
  EXPECT_NEAR(prompt->t - slow->t, 2.0, 0.05) << "\"LOADING\" for about 2 s, as before";
  EXPECT_EQ(full.First(slow->t, [](const Frame& f) { return f.PlayRunning(); }), nullptr)
      << "and the run waits for the tap";
}

TEST(QuickRestart, ACrashIsRiddenAgainWithinThreeAndAHalfSecondsAndWithoutItTheCountdownIsAsBefore) {
  // Throttle and a lean back from 4.6 s flip the vehicle; the rider hits the ground at about
  // 6.3 s. The keys are let go so that the crash screen's countdown runs; the throttle goes down
  // again at 9.3 s, when the quick restart has given the vehicle back.
  const std::string flip = "3.0 tap 640 360\n4.6 keydown Up\n4.6 keydown Left\n6.4 keyup Up\n6.4 keyup Left\n";
  const RideRun quick = Ride(flip + "9.3 keydown Up\n", 11.0, true);
  const double crash = quick.LoggedAt("[vehicle] Crashed with ");
  ASSERT_GT(crash, 0.0);
  const Frame* screen = quick.FirstWith(crash, "\"_CrashedScreen\"");
  ASSERT_NE(screen, nullptr);
  EXPECT_NEAR(screen->t - crash, 1.96, 0.1) << "the slow motion stays";
  const Frame* riding = quick.First(crash + 0.1, [](const Frame& f) { return f.PlayRunning(); });
  ASSERT_NE(riding, nullptr);
  EXPECT_LE(riding->t - crash, 3.5) << "from the crash to play running again";
  const Frame* moving = quick.First(riding->t, [](const Frame& f) { return f.PlayRunning() && f.Speed() > 0.5; });
  ASSERT_NE(moving, nullptr);
  EXPECT_LE(moving->t - crash, 3.5) << "and moving under the throttle";
  EXPECT_EQ(quick.FirstWith(crash, "\"_CrashedSubScreen\""), nullptr);

  const RideRun full = Ride(flip, 13.0, false);
  const Frame* fullScreen = full.FirstWith(crash, "\"_CrashedScreen\"");
  ASSERT_NE(fullScreen, nullptr);
  const Frame* reload = full.FirstWith(fullScreen->t, kLoading);
  ASSERT_NE(reload, nullptr);
  EXPECT_NEAR(reload->t - fullScreen->t, 2.5, 0.03) << "the crash screen counts down 3, 2, 1 as before";
  const Frame* prompt = full.FirstWith(reload->t, kTapToStart);
  ASSERT_NE(prompt, nullptr);
  EXPECT_NEAR(prompt->t - reload->t, 2.0, 0.05);
}

TEST(QuickRestart, ThreeRestartsWithinAMinuteTellOnceThatTheSettingExists) {
  const std::string tip = "\"Notice/Panel/Text\":\"Tip: QUICK RESTART in SETTINGS";
  // Three R presses after "GO"; each full restart needs its tap again.
  const std::string script =
      "3.0 tap 640 360\n5.0 keydown R\n5.05 keyup R\n8.0 tap 640 360\n10.0 keydown R\n10.05 keyup R\n"
      "13.0 tap 640 360\n15.0 keydown R\n15.05 keyup R\n";
  const RideRun first = Ride(script, 16.0, false);
  const Frame* told = first.FirstWith(0.0, tip);
  ASSERT_NE(told, nullptr) << "the third restart tells";
  EXPECT_NEAR(told->t, 15.0, 0.05);
  EXPECT_NE(first.settings.find("\"quickRestartTold\": true"), std::string::npos) << first.settings;

  const RideRun again = Ride(script, 16.0, false, ", \"quickRestartTold\": true");
  EXPECT_EQ(again.FirstWith(0.0, tip), nullptr) << "told once, never again";
}

}  // namespace
