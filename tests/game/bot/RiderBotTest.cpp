/*
 * Runs the program with command-line arguments and judges it by its exit code, its printed output
 * and the files it leaves in a temporary folder. The main test chains two runs: the bot's ride
 * writes a key script and a trace, then the script drives a second ride whose trace must equal the
 * first.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
  // Each run adds its own data folder, "a" or "b", so progress saved by the bot's ride cannot
  // change where the replay starts.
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

  ASSERT_EQ(RunRidgerun(dir,
                        common + (dir / "b").string() + " --until-finish --script " + (dir / "bot.txt").string() +
                            " --trace " + (dir / "replay.jsonl").string(),
                        out),
            0)
      << out;
  EXPECT_NE(out.find("reached the finish at"), std::string::npos) << out;
  const std::string bot = ReadAll(dir / "bot.jsonl"), replay = ReadAll(dir / "replay.jsonl");
  // Two empty traces would also compare equal, so this makes the comparison mean something.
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
