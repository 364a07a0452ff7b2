// The ghost as the player meets it, through the headless runner: scripted rides of the first
// course on the motorbike, read back from their traces and the progress store.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunRidgerun.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRides = fs::path(RIDGERUN_SOURCE_DIR) / "tests/game/rides";

// One frame of a trace, as far as these tests look.
struct TraceFrame {
  double time = 0.0;  // unscaled seconds
  bool hasVehicle = false;
  double vehicleX = 0.0, vehicleY = 0.0;
  bool hasGhost = false;
  double ghostX = 0.0, ghostY = 0.0;
  bool playing = false;  // the second in-game screen shown and no load screen: play runs
  std::string timeLabel;
};

using testsupport::RunRidgerun;
using testsupport::TempDir;

// A scripted headless ride of level 1 on the motorbike, keeping progress in the folder's "data".
std::vector<TraceFrame> Ride(const TempDir& dir, const std::string& script, double seconds) {
  const fs::path trace = dir / "trace.jsonl";
  std::string out;
  const int status = RunRidgerun(dir,
                                 "--edition BikeCoast --ride 1 --headless --seconds " + std::to_string(seconds) +
                                     " --data-dir " + (dir / "data").string() + " --script " +
                                     (kRides / script).string() + " --trace " + trace.string(),
                                 out);
  EXPECT_EQ(status, 0) << out;
  std::vector<TraceFrame> frames;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    rapidjson::Document d;
    d.Parse(line.c_str());
    if (d.HasParseError() || !d.IsObject()) {
      ADD_FAILURE() << "trace line does not read: " << line;
      break;
    }
    TraceFrame f;
    f.time = d["unscaledTime"].GetDouble();
    if (d["vehicle"].IsObject()) {
      f.hasVehicle = true;
      f.vehicleX = d["vehicle"]["position"][0].GetDouble();
      f.vehicleY = d["vehicle"]["position"][1].GetDouble();
    }
    if (d["ghost"].IsObject()) {
      f.hasGhost = true;
      f.ghostX = d["ghost"]["position"][0].GetDouble();
      f.ghostY = d["ghost"]["position"][1].GetDouble();
    }
    bool loadScreen = false, gameScreen2 = false;
    for (const auto& s : d["screens"].GetArray()) {
      loadScreen |= std::string(s.GetString()) == "_LoadScreen";
      gameScreen2 |= std::string(s.GetString()) == "_GameScreen2";
    }
    f.playing = gameScreen2 && !loadScreen;
    if (d["labels"].HasMember("Canvas/InGameGUI/GameScreen2/Time"))
      f.timeLabel = d["labels"]["Canvas/InGameGUI/GameScreen2/Time"].GetString();
    frames.push_back(f);
  }
  return frames;
}

// The progress store as store-dump shows it.
rapidjson::Document Store(const TempDir& dir) {
  std::string out;
  EXPECT_EQ(RunRidgerun(dir, "store-dump --edition BikeCoast --data-dir " + (dir / "data").string(), out), 0) << out;
  rapidjson::Document d;
  d.Parse(out.c_str());
  EXPECT_TRUE(d.IsObject()) << out;
  return d;
}

// Whether the ghost has been put on the course (a new ghost waits far below it).
bool Placed(const TraceFrame& f) { return f.hasGhost && f.ghostY > -100.0; }

// Ride, pass the first checkpoint, crash, the automatic restart at the checkpoint, and the
// ghost (the crashed attempt) riding on from the moment it passed the checkpoint.
TEST(GhostScenario, ACrashedRunRestartsAtTheCheckpointWithTheGhostFromThere) {
  TempDir dir("ridgerun-ghost");
  const std::vector<TraceFrame> frames = Ride(dir, "level1-checkpoint-crash.txt", 30.0);
  ASSERT_FALSE(frames.empty());

  // The first attempt: play runs from "GO" until the crash; no ghost, ever.
  size_t i = 0;
  while (i < frames.size() && !frames[i].playing) ++i;
  ASSERT_LT(i, frames.size()) << "play never started";
  float farthest = 0.f;
  for (; i < frames.size() && frames[i].playing; ++i) {
    EXPECT_FALSE(frames[i].hasGhost) << "a ghost on the level's very first attempt, at " << frames[i].time << " s";
    farthest = std::max(farthest, float(frames[i].vehicleX));
  }
  ASSERT_GT(farthest, 120.f) << "the ride did not get past the first checkpoint";
  ASSERT_LT(i, frames.size()) << "no crash";

  // The restart: the level loads again with the vehicle above the checkpoint at x = 110.
  while (i < frames.size() && !frames[i].playing) ++i;
  ASSERT_LT(i, frames.size()) << "no automatic restart after the crash";
  const TraceFrame& go = frames[i];
  EXPECT_NEAR(go.vehicleX, 110.0, 0.5);
  EXPECT_NE(go.timeLabel, "00:00:00") << "the clock is set back to the checkpoint's time, not to 0";
  ASSERT_TRUE(go.hasGhost) << "the stored attempt starts at GO";

  // Within half a second the ghost stands at the checkpoint's moment of its run, and moves on.
  size_t placed = i;
  while (placed < frames.size() && !Placed(frames[placed])) ++placed;
  ASSERT_LT(placed, frames.size());
  EXPECT_LT(frames[placed].time - go.time, 0.5);
  EXPECT_NEAR(frames[placed].ghostX, 110.0, 8.0);
  ASSERT_LT(placed + 60, frames.size());
  EXPECT_GT(frames[placed + 60].ghostX, frames[placed].ghostX + 10.0);

  // The crashed attempt is the stored one; the checkpoint's moment has been used.
  const rapidjson::Document store = Store(dir);
  ASSERT_TRUE(store.HasMember("recording distance"));
  EXPECT_GT(store["recording distance"]["value"].GetDouble(), 120.0);
  EXPECT_TRUE(store.HasMember("recording"));
  EXPECT_EQ(std::string(store["CheckPoint1"]["value"].GetString()), "CheckPoint1");
  EXPECT_FALSE(store.HasMember("currentTime"));
}

// The first finish keeps its run as the level's best run; the next attempt races it: ridden the
// same way, the ghost stays beside the vehicle all along.
TEST(GhostScenario, AfterAFinishTheNextAttemptRacesTheBestRun) {
  TempDir dir("ridgerun-ghost");
  for (const TraceFrame& f : Ride(dir, "level1.txt", 42.0))
    ASSERT_FALSE(f.hasGhost) << "a ghost on the level's very first attempt, at " << f.time << " s";
  const rapidjson::Document store = Store(dir);
  ASSERT_TRUE(store.HasMember("best1")) << "the ride did not finish";
  ASSERT_TRUE(store.HasMember("recording 1"));
  EXPECT_GT(store["recording distance 1"]["value"].GetDouble(), 600.0);
  EXPECT_NEAR(store["recording length 1"]["value"].GetDouble(), std::floor(store["best1"]["value"].GetDouble()), 1.0);

  int beside = 0;
  double worst = 0.0;
  for (const TraceFrame& f : Ride(dir, "level1.txt", 42.0)) {
    if (!f.playing || !Placed(f) || !f.hasVehicle) continue;
    ++beside;
    worst = std::max(worst, std::fabs(f.ghostX - f.vehicleX));
  }
  EXPECT_GT(beside, 60 * 20) << "the ghost rode along for most of the run";
  EXPECT_LT(worst, 4.0) << "the ghost follows the best run, which this attempt repeats";
}

}  // namespace
