// What a desktop player meets through the runner: the keys told at the first ride (and listed on
// the pause screen, with the player's own letters), and a store button saying what it opens.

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

// The label's text in the trace's first frame at or after `at` ("" when not shown then).
std::string LabelAt(const std::string& trace, double at, const std::string& path) {
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    const size_t t = line.find("\"unscaledTime\":");
    if (t == std::string::npos || std::stod(line.substr(t + 15)) < at - 1e-6) continue;
    const std::string key = "\"" + path + "\":\"";
    const size_t k = line.find(key);
    if (k == std::string::npos) return "";
    return line.substr(k + key.size(), line.find('"', k + key.size()) - k - key.size());
  }
  return "";
}

TEST(DesktopHabits, TheFirstRideTellsTheKeysAndThePauseScreenListsThePlayersOwn) {
  TempDir dir("ridgerun-keys-hint");
  std::filesystem::create_directories(dir / "config");
  std::ofstream(dir / "config/settings.json") << "{\"version\": 1, \"controls\": {\"throttle\": \"Space\"}}";
  std::ofstream(dir / "script.txt") << "3.0 tap 640 360\n6.0 keydown Escape\n6.05 keyup Escape\n"
                                       "6.5 click Canvas/PausedScreen/Restart\n";
  const auto r = RunRidgerunIn(dir.Path(), {"--ride", "1", "--headless", "--script", "script.txt", "--seconds", "12",
                                            "--trace", "trace.jsonl", "--config-dir", "config"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string trace = ReadAll(dir / "trace.jsonl");
  EXPECT_EQ(LabelAt(trace, 4.0, "Notice/Panel/Text"), "") << "nothing before \"GO\"";
  const std::string told = LabelAt(trace, 4.6, "Notice/Panel/Text");
  EXPECT_EQ(told.rfind("Space / Up: throttle", 0), 0u) << told;
  EXPECT_NE(told.find("R: restart at the checkpoint"), std::string::npos) << told;
  EXPECT_EQ(LabelAt(trace, 6.1, "Notice/Panel/Text"), "") << "pausing takes the notice away";
  EXPECT_EQ(LabelAt(trace, 6.1, "Canvas/PausedScreen/Keys"), told) << "the pause screen lists the same keys";
  // The restart's "GO" (about 10.5 s) is not the session's first: the keys are not told again.
  EXPECT_EQ(LabelAt(trace, 11.0, "Notice/Panel/Text"), "");
}

TEST(DesktopHabits, AStoreButtonSaysWhatItOpens) {
  TempDir dir("ridgerun-store-button");
  std::ofstream(dir / "script.txt") << "0.4 tap 640 360\n0.8 click Canvas/LevelSelect/GooglePlay\n";
  const auto r = RunRidgerunIn(dir.Path(), {"--headless", "--script", "script.txt", "--seconds", "1.2", "--trace",
                                            "trace.jsonl", "--log", "log.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string said = LabelAt(ReadAll(dir / "trace.jsonl"), 0.9, "Notice/Panel/Text");
  EXPECT_EQ(said.rfind("Opening ", 0), 0u) << said;
  EXPECT_NE(said.find(" in your browser"), std::string::npos) << said;
  EXPECT_NE(ReadAll(dir / "log.txt").find("[services] open URL "), std::string::npos);
}

}  // namespace
