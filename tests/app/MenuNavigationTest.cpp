// The menus with a game controller alone (the keyboard's arrows and Return act the same): A
// leaves the title, the d-pad moves a focus that is drawn over its button, A presses it.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/RunRidgerun.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// The last trace line.
std::string LastFrame(const fs::path& trace) {
  const std::string text = testsupport::ReadAll(trace);
  const size_t at = text.rfind("{\"frame\"");
  return at == std::string::npos ? "" : text.substr(at);
}

testsupport::RunResult RunWithScript(const TempDir& dir, std::vector<std::string> args, const std::string& script) {
  std::ofstream(dir / "pad.txt") << script;
  for (const std::string& a : {std::string("--headless"), std::string("--script"), (dir / "pad.txt").string(),
                               std::string("--data-dir"), (dir / "data").string()})
    args.push_back(a);
  return testsupport::RunRidgerunIn(dir.Path(), args);
}

TEST(MenuNavigation, APadLeavesTheTitleForTheLevelSelect) {
  TempDir dir("ridgerun-menu-nav");
  const auto r = RunWithScript(dir, {"--seconds", "3", "--trace", (dir / "t.json").string()},
                               "1 padbutton A down\n1.1 padbutton A up\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(LastFrame(dir / "t.json").find("\"screens\":[\"_LevelSelect\"]"), std::string::npos)
      << LastFrame(dir / "t.json");
}

TEST(MenuNavigation, TheDpadMovesAShownFocusOnThePauseScreenAndAPressesIt) {
  TempDir dir("ridgerun-menu-nav");
  const std::string script =
      "3 padbutton A down\n3.1 padbutton A up\n"                // "Tap To Start"
      "6 padbutton Start down\n6.1 padbutton Start up\n"        // pause
      "7 padbutton DpadDown down\n7.1 padbutton DpadDown up\n"  // the focus appears on the top button
      "7.5 padbutton DpadDown down\n7.6 padbutton DpadDown up\n"
      "8.5 padbutton A down\n8.6 padbutton A up\n";
  auto r = RunWithScript(dir, {"--ride", "1", "--seconds", "8.2", "--dump-ui", (dir / "ui.json").string(), "--at", "8"},
                         script);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string ui = testsupport::ReadAll(dir / "ui.json");
  EXPECT_NE(ui.find("\"path\":\"Canvas/PausedScreen/Restart/Focus\",\"active\":true"), std::string::npos) << ui;
  r = RunWithScript(dir, {"--ride", "1", "--seconds", "9", "--trace", (dir / "t.json").string()}, script);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string last = LastFrame(dir / "t.json");
  EXPECT_NE(last.find("_LoadScreen"), std::string::npos) << "Restart loads the level again: " << last;
  EXPECT_EQ(last.find("_PausedScreen"), std::string::npos) << last;
}

}  // namespace
