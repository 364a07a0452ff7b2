// The end of a run as the headless runner's trace shows it: the first course's vehicle, loaded
// and counted down as the ride command does, dropped upside down onto the flat ground at "GO"
// crashes; the trace shows the slow motion, the
// crash screen's countdown in real time and the restart, or the crash sub-screen after a tap.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Ride.h"
#include "app/Runner.h"
#include "engine/audio/AudioDevice.h"
#include "engine/content/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "engine/input/Input.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "game/adservices/AdServices.h"
#include "game/content/GameContent.h"
#include "game/flow/MenuManager.h"
#include "game/vehicle/Motorcycle_Controller.h"
#include "support/TempDir.h"

namespace {

// Plays whole rides inside the test process and checks what they leave in the trace and log files.
// CrashRun does its work in the constructor: it waits for "GO", turns the vehicle over, hands the
// same scene to RunScene, then reads both files back into memory for the tests to search. Two
// tests do without it: one plays a scripted ride to the finish, the other only parses command-line
// options. Ad availability, the audio device, layers and the log's stderr switch are set outside
// the scene, so they need putting back after a run.
const std::filesystem::path kContent = std::filesystem::path(RIDGERUN_SOURCE_DIR) / "content";

struct TraceFrame {
  double unscaledTime = 0.0;
  float timeScale = 1.f;
  std::string line;
  // Searches the raw text, so callers include the JSON quotes in `part`: "_CrashedScreen" in
  // quotes cannot match inside a longer name.
  bool Has(const std::string& part) const { return line.find(part) != std::string::npos; }
};

// A text search, not a JSON parser: it takes the first match and cuts at the next comma or closing
// brace, so `"timeScale":0.3,` gives `0.3`. That suits plain numbers; an array would be cut at its
// first comma. A missing member gives an empty string.
std::string Member(const std::string& line, const std::string& name) {
  const std::string key = "\"" + name + "\":";
  const size_t at = line.find(key);
  if (at == std::string::npos) return "";
  const size_t from = at + key.size();
  return line.substr(from, line.find_first_of(",}", from) - from);
}

// Loads the first course through the ride command's LoadLevel, taps at the prompt and, at "GO",
// turns the vehicle upside down 1.6 m above the start; then runs headless for `seconds` more
// under `script`, whose times count from "GO" (`start`). Returns the trace and the log lines.
class CrashRun {
public:
  CrashRun(const std::string& script, double seconds, game::AdAvailability ads = {}) {
    game::ads::SetAvailability(ads);
    engine::Log::SetStderr(false);
    engine::AudioDevice::OpenSilent();
    // Declared before the scene, so it is destroyed after it and the store outlasts everything in
    // the scene.
    auto progress = engine::Store::OpenInMemory();
    engine::Scene scene;
    std::string error;
    auto store = game::OpenContent(kContent, &scene, error);
    // ASSERT macros cannot be used in a constructor. The failure is recorded and the return leaves
    // `frames` empty, which the tests check, directly or through First, before they use a frame.
    EXPECT_TRUE(store) << error;
    if (!store) return;
    ridgerun::Options o;
    o.command = ridgerun::Command::Ride;
    EXPECT_TRUE(ridgerun::BuildGameScene(scene, *store, o, error)) << error;
    game::MenuManager* flow = game::MenuManager::Instance.Get();
    if (!flow) return;
    constexpr double kFrame = 1.0 / 60.0;
    // Both waits stop at a limit on the scene's clock, so a screen that never comes cannot hang
    // the test.
    while (flow->_LoadingLabel->GetText() != "Tap To Start" && scene.GetClock().unscaledTime < 5.0)
      scene.RunFrame(kFrame);
    scene.Input().Queue({engine::InputEvent::Type::PointerDown, engine::Key::None, 0, {640.f, 360.f}});
    scene.Input().Queue({engine::InputEvent::Type::PointerUp, engine::Key::None, 0, {640.f, 360.f}});
    while (!flow->_GameScreen2->ActiveSelf() && scene.GetClock().unscaledTime < 10.0) scene.RunFrame(kFrame);
    // The clock keeps running from here into RunScene, so script times and the run's length must
    // both be moved by this offset.
    start = scene.GetClock().unscaledTime;
    if (auto* vehicle = game::Motorcycle_Controller::Instance.Get()) {
      engine::Transform& root = vehicle->GetTransform();
      root.SetPosition(root.Position() + engine::Vector3{0.f, 1.6f, 0.f});
      root.SetRotation(engine::Quaternion::Euler(0.f, 0.f, 180.f));
    }
    std::string shifted;  // the script's times moved to count from "GO"
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
      // With a start of 6.5, "3.4 tap 640 360" becomes "9.9000 tap 640 360". Each line needs a
      // space after its time, or the second substr throws; an empty script has no lines and gives
      // an empty file.
      const size_t space = line.find(' ');
      shifted += engine::FormatFixed(start + engine::ParseDouble(line.substr(0, space)).value_or(0.0), 4) +
                 line.substr(space) + "\n";
    }
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before RunScene opens it.
    std::ofstream(m_dir / "script.txt") << shifted;
    o.headless = true;
    o.seconds = start + seconds;
    o.scriptFile = m_dir / "script.txt";
    o.traceFile = m_dir / "trace.jsonl";
    o.logFile = m_dir / "log.txt";
    EXPECT_EQ(ridgerun::RunScene(scene, o, [&](std::string& line) { ridgerun::AppendRideTrace(scene, line); }), 0);
    std::ifstream trace(m_dir / "trace.jsonl");
    for (std::string line; std::getline(trace, line);) {
      TraceFrame f;
      // A time that cannot be parsed becomes -1, which First skips because its default `from` is
      // 0.
      f.unscaledTime = engine::ParseDouble(Member(line, "unscaledTime")).value_or(-1.0);
      f.timeScale = engine::ParseFloat(Member(line, "timeScale")).value_or(-1.f);
      f.line = line;
      frames.push_back(f);
    }
    std::ifstream log(m_dir / "log.txt");
    for (std::string line; std::getline(log, line);) logLines.push_back(line);
    game::HouseAds::RewardBasedVideoAd::Instance().Reset();
    game::VideoAds::Reset();
    game::ads::SetAvailability({});
    engine::AudioDevice::Close();
    engine::Layers::Reset();
    engine::Log::SetStderr(true);
  }
  ~CrashRun() = default;

  // Unscaled time of the first log line containing `text`, or -1.
  double LoggedAt(const std::string& text) const {
    for (const std::string& line : logLines)
      if (line.find(text) != std::string::npos) {
        // The time is the second field: in "0 0.000 [store] ..." `a` is 2, the next space is at 7,
        // and the five characters between are parsed.
        const size_t a = line.find(' ') + 1;
        return engine::ParseDouble(line.substr(a, line.find(' ', a) - a)).value_or(-1.0);
      }
    return -1.0;
  }
  int Count(const std::string& text) const {
    int n = 0;
    // Counts lines, not occurrences: a line holding the text twice still adds one.
    for (const std::string& line : logLines) n += line.find(text) != std::string::npos;
    return n;
  }
  // The first frame at or after `from` whose trace line contains `part`, or nullptr.
  const TraceFrame* First(const std::string& part, double from = 0.0) const {
    // The pointer goes into `frames`, so it is valid only while this CrashRun lives and the vector
    // is unchanged.
    for (const TraceFrame& f : frames)
      if (f.unscaledTime >= from && f.Has(part)) return &f;
    return nullptr;
  }

  std::vector<TraceFrame> frames;
  std::vector<std::string> logLines;
  double start = 0.0;  ///< unscaled time of "GO", when the vehicle was turned over

private:
  // Must stay above m_dir, whose initializer calls Path() on it; members are initialized in
  // declaration order.
  testsupport::TempDir m_temp{"ridgerun-crash"};
  std::filesystem::path m_dir = m_temp.Path();
};

// Left open after "in " so that a test can append the number and " seconds".
constexpr const char* kCrashLabel = "\"Canvas/CrashedScreen/CrashedLabel\":\"Restarting from last checkpoint in ";

TEST(RunEndTrace, CrashOnFlatGroundSlowsTimeCountsDownAndRestarts) {
  CrashRun run("", 8.0);
  ASSERT_FALSE(run.frames.empty());
  EXPECT_EQ(run.Count("Crashed with "), 1);
  const double crashAt = run.LoggedAt("Crashed with Ground");
  ASSERT_GE(crashAt, 0.0);
  const TraceFrame* screen = run.First("\"_CrashedScreen\"");
  ASSERT_NE(screen, nullptr);
  EXPECT_NEAR(screen->unscaledTime - crashAt, 1.96, 0.1) << "slow motion to 0.3 lasts about 2 s of real time";
  // Together with the next check this puts the scale in (0.29, 0.3]: the screen opens as slow
  // motion reaches 0.3, not well after.
  EXPECT_LE(screen->timeScale, 0.3f);
  EXPECT_GT(screen->timeScale, 0.29f);
  for (const char* n : {"3", "2", "1"}) {
    SCOPED_TRACE(n);
    EXPECT_NE(run.First(std::string(kCrashLabel) + n + " seconds", screen->unscaledTime), nullptr);
  }
  const TraceFrame* reload = run.First("\"Canvas/LoadScreen/LoadingLabel\":\"LOADING\"", screen->unscaledTime);
  ASSERT_NE(reload, nullptr) << "the level reloads";
  // Shows that the countdown ignores the time scale: 2.5 s slowed to 0.3 would take about 8.3 s,
  // longer than the whole run.
  EXPECT_NEAR(reload->unscaledTime - screen->unscaledTime, 2.5, 0.03);
  EXPECT_EQ(reload->timeScale, 1.f) << "the load sets the time scale back";
  EXPECT_EQ(run.First("\"_CrashedSubScreen\""), nullptr);
}

TEST(RunEndTrace, ATapDuringTheCountdownShowsTheSubScreenAndNothingReloads) {
  // The crash screen shows about 2.6 s in: tap during its countdown.
  CrashRun run("3.4 tap 640 360\n", 8.0);
  const TraceFrame* sub = run.First("\"_CrashedSubScreen\"");
  ASSERT_NE(sub, nullptr);
  EXPECT_NEAR(sub->unscaledTime - run.start, 3.4, 0.05);
  // Without the tap the reload would come about 5.1 s after "GO" (2.6 + 2.5), well inside the 8 s
  // run, so its absence means the tap stopped it.
  EXPECT_EQ(run.First("\"_LoadScreen\""), nullptr) << "nothing reloads";
  EXPECT_TRUE(run.frames.back().Has("\"_CrashedScreen\""));
}

TEST(RunEndTrace, WithAVideoReadyTheSkipButtonShowsAtOnceAndNothingReloadsByItself) {
  CrashRun run("", 9.0, {game::AdAvailability::Mode::Ready, 0.0});
  const TraceFrame* screen = run.First("\"_CrashedScreen\"");
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->Has("\"_SkipLevel\"")) << screen->line;
  // Checked on the crash screen's first frame, with an empty script: here the sub-screen needs no
  // tap.
  EXPECT_TRUE(screen->Has("\"_CrashedSubScreen\"")) << screen->line;
  EXPECT_TRUE(screen->Has("\"AdCard/Panel/Title\":\"More games for you\"")) << "the interstitial shows";
  EXPECT_EQ(run.First("\"_LoadScreen\""), nullptr) << "nothing reloads by itself";
  EXPECT_TRUE(run.frames.back().Has("\"_SkipLevel\""));
}

TEST(RunEndTrace, TheFirstCourseEndsAtItsFinish) {
  // The scripted ride of the first course, through the game scene as `--ride 1` runs it.
  const testsupport::TempDir temp("ridgerun-finish");
  const std::filesystem::path& dir = temp.Path();
  engine::Log::SetStderr(false);
  engine::AudioDevice::OpenSilent();
  {
    // The inner block destroys the scene, the content and the store before the audio device is
    // closed and the layers are reset.
    auto progress = engine::Store::OpenInMemory();
    engine::Scene scene;
    std::string error;
    auto store = game::OpenContent(kContent, &scene, error);
    ASSERT_TRUE(store) << error;
    ridgerun::Options o;
    o.command = ridgerun::Command::Ride;
    ASSERT_TRUE(ridgerun::BuildGameScene(scene, *store, o, error)) << error;
    o.headless = true;
    o.seconds = 50.0;
    o.scriptFile = std::filesystem::path(RIDGERUN_SOURCE_DIR) / "tests/game/rides/level1-quad.txt";
    o.traceFile = dir / "trace.jsonl";
    EXPECT_EQ(ridgerun::RunScene(scene, o, [&](std::string& line) { ridgerun::AppendRideTrace(scene, line); }), 0);
    // Read inside the block, while the store is still open.
    EXPECT_EQ(progress->ReadInt("levelMax"), 2);
    EXPECT_GT(progress->ReadFloat("best1"), 0.f);
  }
  engine::AudioDevice::Close();
  engine::Layers::Reset();
  engine::Log::SetStderr(true);

  std::ifstream trace(dir / "trace.jsonl");
  std::string line, finishLine, last;
  while (std::getline(trace, line)) {
    // Keeps the first frame with the finish screen, while `last` moves on to the final frame.
    if (finishLine.empty() && line.find("\"_WinScreen\"") != std::string::npos) finishLine = line;
    last = line;
  }
  ASSERT_FALSE(finishLine.empty()) << "the finish screen never showed";
  EXPECT_NE(finishLine.find("\"Canvas/WinScreen/WinLabel\":\"YOUR TIME: 00:"), std::string::npos) << finishLine;
  EXPECT_EQ(finishLine.find("BEST Time"), std::string::npos) << "the first finish shows no best time";
  // The last frame: the vehicle has stopped on its locked rear wheel not far past the finish.
  EXPECT_NE(last.find("\"_WinScreen\""), std::string::npos);
  const size_t at = last.find("\"velocity\":[");
  ASSERT_NE(at, std::string::npos);
  // The searched text is 12 characters long, so the number starts at `at + 12` and runs to the
  // next comma: only the x component is read.
  const auto vx = engine::ParseFloat(last.substr(at + 12, last.find(',', at) - at - 12));
  ASSERT_TRUE(vx);
  EXPECT_LT(std::abs(*vx), 0.1f) << last;
}

TEST(RunEndTrace, AdsFlagTakesNeverReadyOrAfterAndDefaultsByMode) {
  std::string error;
  struct Case {
    std::vector<std::string> args;
    game::AdAvailability::Mode mode;
    double seconds;
  };
  using Mode = game::AdAvailability::Mode;
  // The first two rows give no --ads flag and pin the defaults: never when headless, otherwise
  // after 60 s.
  const Case cases[] = {
      {{"--headless"}, Mode::Never, 0},
      {{}, Mode::After, 60},
      {{"--headless", "--ads", "ready"}, Mode::Ready, 0},
      {{"--ads", "never"}, Mode::Never, 0},
      {{"--headless", "--ads", "after:12.5"}, Mode::After, 12.5},
  };
  for (const Case& c : cases) {
    const auto o = ridgerun::ParseOptions(c.args, error);
    ASSERT_TRUE(o) << error;
    const game::AdAvailability a = ridgerun::AdsAvailability(*o);
    EXPECT_EQ(a.mode, c.mode);
    // Exact comparison works because 0, 60 and 12.5 have exact binary values.
    EXPECT_EQ(a.seconds, c.seconds);
  }
  // An unknown word, a negative delay, a missing delay and an empty value.
  for (const char* bad : {"always", "after:-2", "after:", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ridgerun::ParseOptions({"--ads", bad}, error));
    // rfind from position 0 can match only at the start, so this checks how the message begins and
    // leaves its ending free.
    EXPECT_EQ(error.rfind("--ads takes never, ready or after:SECONDS", 0), 0u) << error;
  }
}

}  // namespace
