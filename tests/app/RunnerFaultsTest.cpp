// What a player, a bot or a script meets through the real executable: runs that last as long as
// asked, outputs that fail loudly, bad input refused with one line, the player's store left alone.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/RunRidgerun.h"

namespace fs = std::filesystem;
using testsupport::ReadAll;
using testsupport::RunResult;
using ScratchDir = testsupport::TempDir;

namespace {
RunResult RunRidgerun(const std::vector<std::string>& args, const fs::path& workDir,
                      const std::vector<std::pair<std::string, std::string>>& env = {},
                      const std::vector<std::string>& unset = {}) {
  return testsupport::RunRidgerunIn(workDir, args, env, unset);
}
}  // namespace

namespace {

void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// For runs that draw (a screenshot): the GL driver keeps a few allocations to the end of the
// process, which the sanitizer build's leak check would report as the program's.
std::vector<std::pair<std::string, std::string>> DrawingEnv() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return {{"ASAN_OPTIONS", std::string(asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0"}};
}

// The "vehicle" member of a trace line.
std::string VehicleOf(const std::string& line) {
  const size_t at = line.find("\"vehicle\":");
  return at == std::string::npos ? "" : line.substr(at);
}

}  // namespace

// ---- how long a run lasts ----

TEST(RunnerLength, AScreenshotNeverShortensTheRun) {
  ScratchDir dir;
  const RunResult r = RunRidgerun({"--ride", "--headless", "--frame-time", "0.1", "--seconds", "2", "--at", "0.5",
                                   "--screenshot", "shot.png", "--size", "160x90", "--trace", "trace.jsonl"},
                                  dir.Path(), DrawingEnv());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto trace = Lines(ReadAll(dir / "trace.jsonl"));
  ASSERT_EQ(trace.size(), 20u);
  EXPECT_EQ(trace.back().rfind("{\"frame\":19,\"unscaledTime\":1.9,", 0), 0u) << trace.back();
  EXPECT_GT(fs::file_size(dir / "shot.png"), 0u);
}

TEST(RunnerLength, AKeyLetGoWhilePausedIsLetGoAfterTheResume) {
  // Throttle from GO; pause at 8 s, resume at 8.5 s. One run lets go of Up while paused, the
  // other in the frame that resumes (its keys still meet the paused game, which resumes after
  // them): play never runs in between, so both rides are the same.
  ScratchDir dir;
  const std::string go = "3 tap 640 360\n4.6 keydown Up\n";  // the tap starts the countdown; GO at 4.5 s
  Write(dir / "paused.txt",
        go + "8 keydown Escape\n8.05 keyup Escape\n8.1 keyup Up\n8.5 keydown Escape\n8.55 keyup Escape\n");
  Write(dir / "before.txt",
        go + "8 keydown Escape\n8.05 keyup Escape\n8.5 keydown Escape\n8.5 keyup Up\n8.55 keyup Escape\n");
  std::string last[2];
  int i = 0;
  for (const char* script : {"paused.txt", "before.txt"}) {
    const RunResult r = RunRidgerun({"--edition", "BikeCoast", "--ride", "1", "--headless", "--frame-time", "0.05",
                                     "--seconds", "11", "--script", script, "--trace", "trace.jsonl"},
                                    dir.Path());
    ASSERT_EQ(r.status, 0) << r.err;
    const auto trace = Lines(ReadAll(dir / "trace.jsonl"));
    ASSERT_EQ(trace.size(), 220u);
    EXPECT_NE(trace[165].find("\"timeScale\":0"), std::string::npos) << "paused at 8.25 s: " << trace[165];
    last[i++] = VehicleOf(trace.back());
  }
  EXPECT_FALSE(last[0].empty());
  EXPECT_EQ(last[0], last[1]);
}

// ---- outputs that fail ----

TEST(RunnerOutput, TheLogHoldsTheLinesWrittenBeforeTheRunStarts) {
  // A damaged store is moved aside while the session opens, before the first frame.
  ScratchDir dir;
  fs::create_directories(dir / "data/BikeCoast");
  Write(dir / "data/BikeCoast/progress.db", "not a database");
  const RunResult r = RunRidgerun(
      {"--edition", "BikeCoast", "--ride", "--headless", "--seconds", "0.1", "--data-dir", "data", "--log", "log.txt"},
      dir.Path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string log = ReadAll(dir / "log.txt");
  EXPECT_EQ(log.rfind("0 0.000 [store] the progress store ", 0), 0u) << log;
  EXPECT_NE(log.find("is unreadable"), std::string::npos) << log;
}

TEST(RunnerOutput, OutputsThatCannotBeWrittenWholeFailWithStatusOne) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // The damaged store makes sure the log has a line to write.
  const Case cases[] = {
      {{"--trace", "/dev/full"}, "ridgerun: cannot write the trace file /dev/full: No space left on device"},
      {{"--log", "/dev/full"}, "ridgerun: cannot write the log file /dev/full: No space left on device"},
      {{"--sound", "/dev/full"}, "ridgerun: cannot write the sound file /dev/full: No space left on device"},
      {{"--screenshot", "/dev/full", "--at", "0.5", "--size", "160x90"},
       "cannot write the PNG file '/dev/full' (No space left on device)"},
      {{"--screenshot", "late.png", "--at", "5", "--size", "160x90"},
       "ridgerun: the run ended at 1 s, before the screenshot's time 5 s; no screenshot was taken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ScratchDir dir;
    fs::create_directory(dir / "data");
    Write(dir / "data/progress.db", "not a database");
    std::vector<std::string> args = {"--ride",    "--headless", "--frame-time", "0.1",
                                     "--seconds", "1",          "--data-dir",   "data"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = RunRidgerun(args, dir.Path(), DrawingEnv());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "late.png"));
  }
}

// ---- bad input ----

// A level's course file, "Level" and a number (not other content named Level..., such as the
// level select's button).
bool IsCourseFile(const fs::path& p) {
  const std::string name = p.filename().string();
  if (name.rfind("Level", 0) != 0 || p.extension() != ".json") return false;
  const std::string digits = p.stem().string().substr(5);
  return !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
}

TEST(RunnerBadInput, EachGetsOneShortLineAndStatusTwoAndTheStoreIsLeftAlone) {
  ScratchDir dir;
  fs::create_directory(dir / "folder.txt");
  {
    // A script past the size limit, as one line: refused from its size, never read.
    std::ofstream big(dir / "huge.txt", std::ios::binary);
    big.seekp((20 << 20) - 1);
    big.put('x');
  }
  Write(dir / "long-line.txt", "0 " + std::string(5000, 'k') + "\n");
  Write(dir / "long-token.txt", "0 " + std::string(900, 'v') + "\n");
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  const Case cases[] = {
      {{"--script", "huge.txt"}, "cannot use the input script huge.txt: it holds 20.0 MB; at most 16.0 MB is read"},
      {{"--script", "folder.txt"}, "cannot use the input script folder.txt: it is a folder, not a file"},
      {{"--script", "missing.txt"}, "cannot use the input script missing.txt: cannot read it: No such file"},
      {{"--script", "long-line.txt"}, "line 1: the line holds 5002 characters; a script line has at most 1000"},
      {{"--script", "long-token.txt"},
       "line 1: unknown verb 'vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv... (900 characters)'"},
      {{"--frame-time", "1e-6"}, "--frame-time takes seconds from 0.001 to 0.333, not '1e-6'"},
      {{"--frame-time", "0.5"}, "--frame-time takes seconds from 0.001 to 0.333, not '0.5'"},
      {{"--ride", "NoSuchCourse"}, "no course \"NoSuchCourse\" in the content (courses: Level1)"},
      {{"--ride", "Level12"}, "--ride takes a level number from 1 to 10 or its name Level1 to Level10"},
      {{"--ride", "7"}, "no course \"Level7\" in the content; did you mean \"Level1\"? (courses: Level1)"},
      {{"--ride", "Quad"}, "\"Quad\" is not a course: its template's root is not tagged \"Level\""},
      {{"--ride", "Game"}, "\"Game\" is not a course"},
      {{"--ride", ""}, "--ride takes a level number from 1 to 10 or a course name, not an empty text"},
  };
  // A content folder with one course, and a store with saved progress, to see that nothing
  // touches it.
  fs::copy(fs::path(RIDGERUN_SOURCE_DIR) / "content", dir / "content", fs::copy_options::recursive);
  for (const auto& e : fs::recursive_directory_iterator(dir / "content"))
    if (IsCourseFile(e.path()) && e.path().filename() != "Level1.json") fs::remove(e.path());
  fs::create_directories(dir / "content/settings/coast");  // the edition's own courses: none
  const std::vector<std::pair<std::string, std::string>> env = {{"RIDGERUN_CONTENT_DIR", (dir / "content").string()}};
  const fs::path store = dir / "data/BikeCoast/progress.db";
  ASSERT_EQ(RunRidgerun({"--edition", "BikeCoast", "--ride", "--headless", "--seconds", "0.1", "--data-dir", "data"},
                        dir.Path(), env)
                .status,
            0);
  const std::string saved = ReadAll(store);
  ASSERT_FALSE(saved.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    std::vector<std::string> args = {"--edition", "BikeCoast", "--headless", "--seconds", "0.5", "--data-dir", "data"};
    if (c.args[0] != "--ride") args.insert(args.begin(), "--ride");
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = RunRidgerun(args, dir.Path(), env);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err.substr(0, 400);
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err.substr(0, 400);
    EXPECT_LT(r.err.size(), 300u);
    EXPECT_EQ(ReadAll(store), saved);
  }
  // Raw bytes and a long value are shown escaped and cut, never sent to the terminal as given.
  const RunResult r = RunRidgerun({"--ride", "--edition", "Bike\x1b[2J" + std::string(5000, 'e')}, dir.Path(), env);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(
      r.err.find("unknown edition 'Bike\\x1B[2J" + std::string(32, 'e') + "... (5008 characters)'; the editions are"),
      std::string::npos)
      << r.err.substr(0, 200);
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
  EXPECT_LT(r.err.size(), 400u);
}

// ---- the player's store ----

TEST(RunnerStore, HeadlessRunsKeepOutOfThePlayersStoreUnlessTold) {
  ScratchDir dir;
  const fs::path home = dir / "home";
  fs::create_directories(home);
  const std::vector<std::string> ride = {"--edition", "BikeCoast", "--ride", "--headless", "--seconds", "0.1"};
  // No --data-dir and no RIDGERUN_DATA_DIR: nothing appears in the player's data folder.
  RunResult r = RunRidgerun(ride, dir.Path(), {{"HOME", home.string()}}, {"RIDGERUN_DATA_DIR", "XDG_DATA_HOME"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(home / ".local/share/ridgerun"));
  // The environment variable and the flag still choose the folder.
  r = RunRidgerun(ride, dir.Path(), {{"HOME", home.string()}, {"RIDGERUN_DATA_DIR", (dir / "env").string()}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir / "env/BikeCoast/progress.db"));
  std::vector<std::string> flagged = ride;
  flagged.insert(flagged.end(), {"--data-dir", "flag"});
  r = RunRidgerun(flagged, dir.Path(), {{"HOME", home.string()}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir / "flag/BikeCoast/progress.db"));
}

// ---- what --help tells ----

TEST(RunnerHelp, ListsTheScriptVerbsAndThatKeyNamesAreCaseSensitive) {
  ScratchDir dir;
  const RunResult r = RunRidgerun({"--help"}, dir.Path());
  ASSERT_EQ(r.status, 0);
  for (const char* verb : {"keydown KEY", "keyup KEY", "tap X Y", "press X Y", "release", "click PATH", "quit"})
    EXPECT_NE(r.out.find(verb), std::string::npos) << verb;
  EXPECT_NE(r.out.find("KEY names are case-sensitive"), std::string::npos);
  EXPECT_NE(r.out.find("RIDGERUN_CONTENT_DIR"), std::string::npos);
}

// ---- content ----

TEST(RunnerContent, CheckContentSaysWhichCourseFileLacksWhatARideNeeds) {
  ScratchDir dir;
  const fs::path content = dir / "content";
  fs::copy(fs::path(RIDGERUN_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
  const fs::path level = content / "levels/Level1.json";
  std::string text = ReadAll(level);
  // The start becomes an object of another name; the finish loses its tag; two checkpoints share
  // a name.
  for (auto [from, to] : {std::pair<std::string, std::string>{"\"StartPosition\"", "\"StartPlace\""},
                          {"\"tag\": \"Finish\"", "\"tag\": \"Untagged\""},
                          {"\"name\": \"CheckPoint2\"", "\"name\": \"CheckPoint1\""}}) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  Write(level, text);
  const RunResult r = RunRidgerun({"check-content", content.string()}, dir.Path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("levels/Level1.json: course \"Level1\" has no object named \"StartPosition\""),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("levels/Level1.json: course \"Level1\" has no object tagged \"Finish\""), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("levels/Level1.json: course \"Level1\" has 2 checkpoints named \"CheckPoint1\""),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("CameraSpline"), std::string::npos) << r.err;
}

namespace {

// A copy of the game's content to spoil, in `dir`/content.
fs::path CopyContent(const ScratchDir& dir) {
  const fs::path content = dir / "content";
  fs::copy(fs::path(RIDGERUN_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
  return content;
}

}  // namespace

TEST(RunnerContent, SearchPathsThatLeaveTheContentFolderAreRefused) {
  for (const char* paths : {"[\".\", \"/\"]", "[\"../elsewhere\"]", "[\"levels/../..\"]"}) {
    SCOPED_TRACE(paths);
    ScratchDir dir;
    const fs::path content = CopyContent(dir);
    // Whatever folders the game lists, the spoilt list takes their place.
    std::string project = ReadAll(content / "project.json");
    const size_t from = project.find("\"searchPaths\": [");
    ASSERT_NE(from, std::string::npos);
    project.replace(from, project.find(']', from) + 1 - from, std::string("\"searchPaths\": ") + paths);
    Write(content / "project.json", project);
    RunResult r = RunRidgerun({"check-content", content.string()}, dir.Path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("leaves the content folder"), std::string::npos) << r.err;
    r = RunRidgerun({"--ride", "1", "--headless", "--seconds", "0.1"}, dir.Path(),
                    {{"RIDGERUN_CONTENT_DIR", content.string()}});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("project.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("leaves the content folder"), std::string::npos) << r.err;
  }
}

TEST(RunnerContent, InputsPastTheirSizeLimitsAreRefusedBeforeTheyAreRead) {
  ScratchDir dir;
  const fs::path content = CopyContent(dir);
  // A course file past 8 MB, and a scene whose ground profile has more points than a list takes.
  {
    std::ofstream grow(content / "levels/Level1.json", std::ios::binary | std::ios::app);
    grow << std::string(9 << 20, ' ');
  }
  std::string points = "[0, 0]";
  for (int i = 1; i <= 100'000; ++i) points += ", [" + std::to_string(i) + ", 0]";
  Write(
      content / "levels/Long.json",
      "{\"template\": {\"name\": \"Long\", \"components\": [{\"type\": \"MeshCollider\", \"fields\": {\"profile\": [" +
          points + "]}}]}}");
  RunResult r = RunRidgerun({"check-content", content.string()}, dir.Path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Level1.json:1:1: the file is too large: it holds 9.0 MB; at most 8.0 MB is read"),
            std::string::npos)
      << r.err.substr(0, 2000);
  EXPECT_NE(r.err.find("has 100001 items; a list takes at most 100000"), std::string::npos) << r.err.substr(0, 2000);
  // A recording text past 16 MB, on standard input.
  {
    std::ofstream big(dir / "recording.txt", std::ios::binary);
    big.seekp((17 << 20) - 1);
    big.put('}');
  }
  r = testsupport::RunRidgerunIn(dir.Path(), {"ghost-text"}, {}, {}, (dir / "recording.txt").string());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "ghost-text: cannot read the recording text from standard input: it holds more than 16.0 MB; at most "
            "16.0 MB is read\n");
  EXPECT_TRUE(r.out.empty());
}
