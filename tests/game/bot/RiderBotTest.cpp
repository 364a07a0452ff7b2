#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/input/Input.h"
#include "game/bot/HumanRate.h"
#include "game/bot/RiderBot.h"
#include "support/RunRidgerun.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ReadAll;
using testsupport::RunRidgerun;

struct TempDir : testsupport::TempDir {
  TempDir() : testsupport::TempDir("ridgerun-bot") {}
};

}  // namespace

TEST(RiderStyle, StylesWrapAroundAndDiffer) {
  // Styles 0 and 1 are compared below, so at least two must exist.
  ASSERT_GE(game::StyleCount(), 2);
  EXPECT_EQ(game::StyleNumber(game::StyleCount()).speedLimit, game::StyleNumber(0).speedLimit);
  EXPECT_NE(game::StyleNumber(0).speedLimit, game::StyleNumber(1).speedLimit);
}

// The bot rides the first course to its finish, and the keys it wrote down replay the same run:
// the same frames, to the microsecond, and the same finish.
TEST(RiderBot, ItsScriptReplaysTheRunItRode) {
  TempDir dir;
  std::string out;
  const std::string common = "--ride Level1 --headless --seconds 120 --data-dir ";
  ASSERT_EQ(RunRidgerun(dir,
                        common + (dir / "a").string() + " --bot " + (dir / "bot.txt").string() + " --trace " +
                            (dir / "bot.jsonl").string(),
                        out),
            0)
      << out;
  const std::string script = ReadAll(dir / "bot.txt");
  EXPECT_NE(script.find("3.000000 tap 640 360"), std::string::npos) << script;
  EXPECT_NE(script.find("keydown Up"), std::string::npos);
  // It rides at a person's rate.
  std::string error;
  const auto parsed = engine::InputScript::Parse(script, error);
  ASSERT_TRUE(parsed) << error;
  for (const std::string& fault : game::HumanRateFaults(*parsed)) ADD_FAILURE() << fault;

  ASSERT_EQ(RunRidgerun(dir,
                        common + (dir / "b").string() + " --until-finish --script " + (dir / "bot.txt").string() +
                            " --trace " + (dir / "replay.jsonl").string(),
                        out),
            0)
      << out;
  EXPECT_NE(out.find("reached the finish at"), std::string::npos) << out;
  const std::string bot = ReadAll(dir / "bot.jsonl"), replay = ReadAll(dir / "replay.jsonl");
  ASSERT_FALSE(bot.empty());
  EXPECT_EQ(replay, bot);
}

TEST(FinishWatch, AReplayThatFallsShortSaysHowFarItGot) {
  TempDir dir;
  // The script taps once and holds no drive key, so the 8 seconds run out short of the finish and
  // the exit code is 3 instead of 0.
  std::ofstream(dir / "idle.txt") << "3 tap 640 360\n";
  std::string out;
  EXPECT_EQ(RunRidgerun(dir,
                        "--ride Level1 --headless --seconds 8 --until-finish --data-dir " + (dir / "d").string() +
                            " --script " + (dir / "idle.txt").string(),
                        out),
            3);
  EXPECT_NE(out.find("did not reach the finish; the farthest the vehicle got was x = "), std::string::npos) << out;
}

// A naive player taps at every "Tap To Start", plays its pattern and, after a crash, lets the game
// restart it at the checkpoint and plays on; --lives ends it after that many crashes.
TEST(NaiveRider, PlaysItsPatternAndRetriesAfterACrash) {
  TempDir dir;
  std::string out;
  EXPECT_EQ(
      RunRidgerun(dir, "--ride Level1 --headless --seconds 120 --naive held --data-dir " + (dir / "a").string(), out),
      0)
      << out;
  EXPECT_NE(out.find("ridgerun: naive held: finished on life 1 at "), std::string::npos) << out;

  // Throttle held with a lean back every second runs into the proving course's flame jet; with two
  // lives it is out of them before the finish, the second life started again from the start.
  EXPECT_EQ(RunRidgerun(dir,
                        "--edition BikeWorks --ride TestHazards --headless --seconds 200 --naive lean-back-1 --lives 2 "
                        "--data-dir " +
                            (dir / "b").string(),
                        out),
            3)
      << out;
  EXPECT_NE(out.find("ridgerun: naive lean-back-1: no finish in 2 lives; first life to x = "), std::string::npos)
      << out;
}

TEST(NaiveRider, UnknownPatternsAndStrayLivesAreRefused) {
  TempDir dir;
  std::string out;
  EXPECT_EQ(RunRidgerun(dir, "--ride 1 --headless --naive sometimes", out), 2);
  EXPECT_NE(out.find("--naive takes one of the naive players' patterns"), std::string::npos) << out;
  EXPECT_EQ(RunRidgerun(dir, "--ride 1 --headless --lives 3", out), 2);
  EXPECT_NE(out.find("--lives is for a naive player"), std::string::npos) << out;
}
