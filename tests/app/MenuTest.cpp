// The menus through the ridgerun program itself, as a player who scripts sees them: scripted
// clicks on buttons by path, and the interface tree dumped at a moment of the run.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunRidgerun.h"

namespace {

using testsupport::ReadAll;
using testsupport::RunRidgerunIn;
using testsupport::TempDir;

// Two runs differ only in whether the dump moment falls inside the run: 0.2 s of 0.5 s must write
// the file, 1 s of 0.2 s must end in an error exit. Relative file names resolve in the temporary
// directory, which is where the dump is read back from.
TEST(DumpUi, WritesTheInterfaceTreeAtTheMomentAskedAndFailsWhenTheRunEndsFirst) {
  TempDir dir("ridgerun-dump-ui");
  const auto ok = RunRidgerunIn(dir.Path(), {"--headless", "--seconds", "0.5", "--dump-ui", "ui.json", "--at", "0.2"});
  ASSERT_EQ(ok.status, 0) << ok.err;
  const std::string dump = ReadAll(dir / "ui.json");
  ASSERT_FALSE(dump.empty());
  EXPECT_EQ(dump.front(), '[');
  EXPECT_NE(dump.find("\"path\":\"Canvas\""), std::string::npos) << dump.substr(0, 400);
  EXPECT_NE(dump.find("\"colour\":["), std::string::npos);
  // At 0.2 s the title must already be up, which relies on the loading screen being gone by then.
  // The pattern joins path and flag, so an active child of the title can't satisfy it.
  EXPECT_NE(dump.find("{\"path\":\"Canvas/MainMenu\",\"active\":true,"), std::string::npos);

  const auto late =
      RunRidgerunIn(dir.Path(), {"--headless", "--seconds", "0.2", "--dump-ui", "late.json", "--at", "1"});
  EXPECT_EQ(late.status, 1);
  EXPECT_NE(late.err.find("no interface dump was written to late.json"), std::string::npos) << late.err;
}

// getline drops the newline and yields no extra entry after a final one, so for a trace the size
// is the number of frames written.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(LoadingScene, APlainRunShowsTheLoadingProgressThenTheTitleWithinATenthOfASecond) {
  TempDir dir("ridgerun-loading");
  const auto r =
      RunRidgerunIn(dir.Path(), {"--headless", "--edition", "BikeCoast", "--seconds", "0.5", "--trace", "trace.jsonl"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = Lines(ReadAll(dir / "trace.jsonl"));
  // One line per frame: 0.5 s at 60 frames a second gives 30.
  ASSERT_EQ(lines.size(), 30u);
  // Starts below zero so that a first reading of 0 passes, and still being -1 after the loop means
  // that no progress label was seen.
  int lastPercent = -1;
  // The line count stands for "title not seen yet". Both branches below test for it, so progress
  // is read only before the title and only the title's first frame is kept.
  size_t titleAt = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    SCOPED_TRACE(line.substr(0, 200));
    EXPECT_NE(line.find("\"edition\":\"BikeCoast\""), std::string::npos) << "the run's edition from the first frame";
    EXPECT_NE(line.find("\"screens\":["), std::string::npos);
    EXPECT_NE(line.find("\"labels\":{"), std::string::npos);
    // The doubled backslash matches the JSON escape, a backslash and an n, not a real line break.
    // The number starts two characters after it, and stoi stops at the first non-digit:
    // LOADING\n40 reads as 40.
    const size_t at = line.find("\"Canvas/LoadScreen/LoadingLabel\":\"LOADING\\n");
    if (at != std::string::npos && titleAt == lines.size()) {
      const int percent = std::stoi(line.substr(line.find("\\n", at) + 2));
      EXPECT_GE(percent, lastPercent) << "the progress never goes back";
      lastPercent = percent;
      EXPECT_NE(line.find("\"screens\":[]"), std::string::npos) << "no flow controller in the loading scene";
    } else if (line.find("\"screens\":[\"_MainMenu\"]") != std::string::npos && titleAt == lines.size()) {
      titleAt = i;
    }
  }
  EXPECT_GE(lastPercent, 0) << "the loading screen shows first";
  // Index 6 is the frame 0.1 s after the first at 60 frames a second, so the title has to appear
  // at one of the indices 0 to 5.
  EXPECT_LT(titleAt, 6u) << "the title follows the loading screen within 0.1 s: it reads only what the title needs";
  EXPECT_NE(lines[titleAt].find("\"Canvas/MainMenu/TapToStart\":\"Tap To Start\""), std::string::npos);
}

// The three launches share one data directory. That gives the sound check its meaning: the first
// launch leaves the sound off, and a later one using the same stored data must still start with it
// on.
TEST(MenuScript, ClicksLeadFromTheTitleToALevelAndTheSoundStartsOnAtEveryLaunch) {
  TempDir dir("ridgerun-menu-script");
  const std::string buttons = "Canvas/LevelSelect/LevelList/Viewport/LevelButtons/";
  std::ofstream(dir / "menu.txt") << "0.4 tap 640 360\n"
                                  << "0.8 click Canvas/LevelSelect/Sound\n"
                                  << "0.9 click " << buttons << "LevelButton3\n";
  const std::vector<std::string> common = {"--headless", "--data-dir", "data", "--script", "menu.txt"};
  std::vector<std::string> first = common;
  // The dump at 1.1 s comes after both clicks, at 0.8 s and 0.9 s, and before the run ends at 1.2
  // s.
  for (const char* a : {"--seconds", "1.2", "--dump-ui", "locked.json", "--at", "1.1"}) first.push_back(a);
  const auto r = RunRidgerunIn(dir.Path(), first);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string dump = ReadAll(dir / "locked.json");
  EXPECT_NE(dump.find("{\"path\":\"" + buttons +
                      "LevelButton1/Label\",\"active\":true,\"text\":\"Level 1 - No Score\","
                      "\"colour\":[1,1,1,1]"),
            std::string::npos)
      << dump.substr(0, 600);
  EXPECT_NE(dump.find("\"text\":\"Level 3 - Locked\",\"colour\":[1,0,0,1]"), std::string::npos);
  EXPECT_NE(dump.find("{\"path\":\"Canvas/LevelSelect\",\"active\":true"), std::string::npos)
      << "a locked level's button loads nothing";
  EXPECT_NE(dump.find("\"text\":\"Sound: Off\""), std::string::npos);

  // The next launch starts with sound on again; level 1's button loads level 1.
  std::ofstream(dir / "play.txt") << "0.4 tap 640 360\n0.8 click " << buttons << "LevelButton1\n";
  // 0.75 s lies between the tap at 0.4 s and the click at 0.8 s, so this dump catches the level
  // select before level 1 starts to load.
  const auto again = RunRidgerunIn(dir.Path(), {"--headless", "--data-dir", "data", "--script", "play.txt", "--seconds",
                                                "1.0", "--dump-ui", "loading.json", "--at", "0.75"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(ReadAll(dir / "loading.json").find("\"text\":\"Sound: On\""), std::string::npos);
  // The same script again, dumped 0.1 s after the click on level 1's button.
  const auto load = RunRidgerunIn(dir.Path(), {"--headless", "--data-dir", "data", "--script", "play.txt", "--seconds",
                                               "1.0", "--dump-ui", "level.json", "--at", "0.9"});
  ASSERT_EQ(load.status, 0) << load.err;
  // The closing quote right after LOADING makes this the label without a progress number, unlike
  // the one the loading scene shows at launch.
  EXPECT_NE(ReadAll(dir / "level.json")
                .find("{\"path\":\"Canvas/LoadScreen/LoadingLabel\",\"active\":true,\"text\":\"LOADING\""),
            std::string::npos);
}

}  // namespace
