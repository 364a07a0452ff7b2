#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/bot/RiderBot.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class TempDir {
public:
  TempDir() {
    char tmpl[] = "/tmp/ridgerun-bot-XXXXXX";
    m_path = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(m_path); }
  fs::path operator/(const std::string& name) const { return m_path / name; }

private:
  fs::path m_path;
};

// The runner's exit status, its output in `output`.
int RunRidgerun(const TempDir& dir, const std::string& args, std::string& output) {
  const std::string command =
      std::string(RIDGERUN_BINARY_DIR) + "/ridgerun " + args + " >" + (dir / "out.txt").string() + " 2>&1";
  const int status = std::system(command.c_str());
  output = ReadAll(dir / "out.txt");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(RiderStyle, StylesWrapAroundAndDiffer) {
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
  std::ofstream(dir / "idle.txt") << "3 tap 640 360\n";
  std::string out;
  EXPECT_EQ(RunRidgerun(dir,
                        "--ride Level1 --headless --seconds 8 --until-finish --data-dir " + (dir / "d").string() +
                            " --script " + (dir / "idle.txt").string(),
                        out),
            3);
  EXPECT_NE(out.find("did not reach the finish; the farthest the vehicle got was x = "), std::string::npos) << out;
}
