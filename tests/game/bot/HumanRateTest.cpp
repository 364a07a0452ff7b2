#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "game/bot/HumanRate.h"
#include "support/RunRidgerun.h"

namespace fs = std::filesystem;

namespace {

engine::InputScript Parse(const std::string& text) {
  std::string error;
  auto script = engine::InputScript::Parse(text, error);
  EXPECT_TRUE(script) << error;
  return script ? *script : engine::InputScript{};
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

}  // namespace

// Each case is a short script and the fault it must raise (empty: none).
TEST(HumanRate, ScriptsBreakingALimitAreNamedByLine) {
  struct Case {
    const char* name;
    const char* script;
    const char* fault;
  };
  const Case cases[] = {
      {"a person's pace", "3 tap 640 360\n3 keydown Up\n3.1 keydown Left\n3.2 keyup Left\n4.5 keyup Up\n", ""},
      // Frame starts written to the microsecond land a hair under 0.1 s apart.
      {"frame rounding", "3.000000 keydown Up\n3.099999 keydown Left\n3.199999 keyup Left\n", ""},
      {"too soon", "3 keydown Up\n3.05 keydown Left\n3.2 keyup Left\n", "line 2: acts 50 ms after line 1"},
      // A release that soon is a decision too soon as well; the hold is named second.
      {"too brief", "3 keydown Left\n3.06 keyup Left\n", "line 2: Left released 60 ms after its press on line 1"},
      {"seven in a second",
       "3 keydown Up\n3.1 keydown Left\n3.2 keyup Left\n3.3 keydown Right\n3.4 keyup Right\n3.5 keyup Up\n"
       "3.6 keydown Up\n",
       "line 7: 7 key changes within a second (from line 1)"},
      // Six changes in one second, the seventh a second after the first: allowed.
      {"six, then a second later",
       "3 keydown Up\n3.1 keydown Left\n3.2 keyup Left\n3.3 keydown Right\n3.4 keyup Right\n3.5 keyup Up\n"
       "4 keydown Up\n",
       ""},
      // Taps and pointer moves are not key changes.
      {"taps do not count", "3 tap 1 1\n3.1 tap 1 1\n3.2 tap 1 1\n3.3 tap 1 1\n3.4 tap 1 1\n3.5 tap 1 1\n3.6 tap 1 1\n",
       ""},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> faults = game::HumanRateFaults(Parse(c.script));
    if (std::string(c.fault).empty()) {
      EXPECT_TRUE(faults.empty()) << c.name << ":\n" << Joined(faults);
    } else {
      ASSERT_FALSE(faults.empty()) << c.name;
      EXPECT_EQ(faults.back().rfind(c.fault, 0), 0u) << c.name << ":\n" << Joined(faults);
    }
  }
}

TEST(HumanRate, MeasuresChangesPeakAndShortestHold) {
  const game::KeyRate rate = game::MeasureKeyRate(
      Parse("3 tap 1 1\n3 keydown Up\n3.2 keydown Left\n3.3 keyup Left\n3.5 keydown Right\n4.1 keyup Right\n"));
  EXPECT_EQ(rate.keyChanges, 5);
  EXPECT_EQ(rate.peakChangesPerSecond, 4);  // 3.0 to 3.5; 4.1 is past the first second
  EXPECT_NEAR(rate.shortestHold, 0.1, 1e-9);
  EXPECT_NEAR(rate.shortestDecisionGap, 0.1, 1e-9);
}
// Every stored solution is something a person could ride.
TEST(HumanRate, EverySolutionKeepsToTheLimits) {
  const fs::path root = fs::path(RIDGERUN_SOURCE_DIR) / "content" / "solutions";
  int files = 0;
  std::string report;
  for (const auto& edition : fs::directory_iterator(root)) {
    for (const auto& file : fs::directory_iterator(edition.path())) {
      if (file.path().extension() != ".txt") continue;
      ++files;
      std::string error;
      auto script = engine::InputScript::Parse(testsupport::ReadAll(file.path()), error);
      const std::string name = edition.path().filename().string() + "/" + file.path().filename().string();
      if (!script) {
        report += name + ": " + error + "\n";
        continue;
      }
      for (const std::string& fault : game::HumanRateFaults(*script)) report += name + ": " + fault + "\n";
    }
  }
  EXPECT_EQ(files, 200);
  EXPECT_TRUE(report.empty()) << report;
}
