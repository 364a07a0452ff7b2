// What the game says on the terminal: one line and status 1 when no window can be opened, and
// only warnings and errors while it plays unless asked for every line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/RunRidgerun.h"

namespace {

using testsupport::ReadAll;
using testsupport::RunRidgerunIn;
using testsupport::TempDir;

// Counts newline characters, so a last line without one is not counted. A result of 1 therefore
// also requires the message to be terminated.
int LineCount(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

TEST(Terminal, AWindowRunWithoutADisplayThatAnswersSaysSoInOneLineAndFails) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    const char* says;
  };
  // :1999 names a display no one here runs.
  const Case cases[] = {
      {"a plain run on a display that is not there",
       {},
       {{"DISPLAY", ":1999"}},
       "cannot open the display DISPLAY=:1999"},
      {"a ride on a display that is not there",
       {"--ride", "3"},
       {{"DISPLAY", ":1999"}},
       "cannot open the display DISPLAY=:1999"},
      {"a ride with no display", {"--ride", "3"}, {}, "no display to open a window on"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir("ridgerun-no-display");
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--data-dir", "data", "--config-dir", "config"});
    // These are removed from the child's environment so that settings of the machine running the
    // tests cannot lead it to a different display.
    std::vector<std::string> unset = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    // DISPLAY is removed only for the case that sets nothing; otherwise the child could inherit a
    // working display and open a window.
    if (c.env.empty()) unset.push_back("DISPLAY");
    const auto r = RunRidgerunIn(dir.Path(), args, c.env, unset);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(LineCount(r.err), 1) << r.err;
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the line begins with the program's name.
    EXPECT_EQ(r.err.rfind("ridgerun: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << "says what to do: " << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(dir / "data")) << "nothing is opened before the display is known";
  }
}

TEST(Terminal, PlayLinesGoToTheLogWithTheirModuleAndToTheTerminalOnlyWhenVerbose) {
  TempDir dir("ridgerun-terminal");
  // The unnamed stream closes at the end of this statement, so the script is complete before the
  // program is started.
  std::ofstream(dir / "tap.txt") << "3.0 tap 640 360\n";
  const std::vector<std::string> ride = {"--ride", "1", "--headless", "--seconds", "5", "--script", "tap.txt"};
  std::vector<std::string> quiet = ride;
  // The same ride is run twice with one difference: here the lines are sent to a log file and
  // stderr must stay empty, below `--verbose` must bring them to stderr.
  quiet.insert(quiet.end(), {"--log", "log.txt"});
  const auto r = RunRidgerunIn(dir.Path(), quiet);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "") << "a ride that goes well says nothing";
  const std::string log = ReadAll(dir / "log.txt");
  // The leading space requires something to stand before the module on the log line; the terminal
  // check below does not ask for that.
  EXPECT_NE(log.find(" [ghost] StartPlay\n"), std::string::npos) << log;

  std::vector<std::string> verbose = ride;
  verbose.push_back("--verbose");
  const auto v = RunRidgerunIn(dir.Path(), verbose);
  ASSERT_EQ(v.status, 0) << v.err;
  EXPECT_NE(v.err.find("[ghost] StartPlay\n"), std::string::npos) << v.err;
}

}  // namespace
