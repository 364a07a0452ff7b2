/*
 * Exercises the command-line parser, the scene runner in headless mode and the lookup of the
 * benchmark's input script, all called directly in the test process. The parser tests pass a list
 * of arguments and look at the returned options or, when parsing fails, at the error text. The
 * runner tests fill in an Options by hand, write small input scripts to a temporary directory and
 * hand a scene to RunScene. They then judge the run by its status, the scene's clock and screen
 * size, and the log and trace files it wrote.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Benchmark.h"
#include "app/Options.h"
#include "app/Runner.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "support/TempDir.h"
#include "support/TestTypes.h"

using namespace ridgerun;

namespace {

// Taking a vector lets a test write the arguments as a braced list. The list starts at the first
// real argument, with no program name before it.
std::optional<Options> Parse(std::vector<std::string> args, std::string& error) { return ParseOptions(args, error); }

// A file that can't be opened reads as "", so a log or trace that was never written shows up as a
// failed comparison in the caller.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

using TempDir = testsupport::TempDir;

// Logs the frame in which the Space key goes down.
class KeyLogger : public engine::Behaviour {
  RIDGERUN_COMPONENT(KeyLogger, engine::Behaviour)

public:
  void Update() override {
    if (engine::Input::GetKeyDown(engine::Key::Space)) engine::Log::Info("space");
  }
};
RIDGERUN_TEST_COMPONENT(KeyLogger)

}  // namespace

TEST(Options, WrongFlagsGetOneLineNamingTheFault) {
  // `error` is the start of the expected message, not the whole of it.
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // The --size rows cover a missing half, a side too small (32), a side too large (9000) and a
  // negative one. The "quadcoast" row shows that edition names are matched with their capitals.
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--frame-time"}, "option --frame-time needs a value"},
      {{"--frame-time", "0"}, "--frame-time takes seconds from 0.001 to 0.333"},
      {{"--frame-time", "abc"}, "--frame-time takes seconds from 0.001 to 0.333"},
      {{"--seconds", "-3"}, "--seconds takes a number of seconds above 0"},
      {{"--at", "2"}, "--at needs --screenshot FILE"},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"--size", "1280"}, "--size takes WIDTHxHEIGHT"},
      {{"--size", "32x720"}, "--size takes WIDTHxHEIGHT"},
      {{"--size", "1280x9000"}, "--size takes WIDTHxHEIGHT"},
      {{"--size", "x720"}, "--size takes WIDTHxHEIGHT"},
      {{"--size", "-1280x720"}, "--size takes WIDTHxHEIGHT"},
      {{"ghost-text", "check-content"}, "only one command at a time"},
      {{"--edition", "QuadMoon"}, "unknown edition 'QuadMoon'; the editions are BikeHills, QuadHills, BikeCoast"},
      {{"--edition", "quadcoast"}, "unknown edition 'quadcoast'"},
      {{"--ride", "11"}, "--ride takes a level number from 1 to 10 or its name Level1 to Level10, not '11'"},
      {{"--ride", "Level0"}, "--ride takes a level number from 1 to 10"},
      {{"--ride", "Level12"}, "--ride takes a level number from 1 to 10"},
      {{"--ride", "Hills/1"}, "--ride takes a level number from 1 to 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    // Declared inside the loop so that text left by one case can't satisfy the next.
    std::string error;
    EXPECT_FALSE(Parse(c.args, error));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and the message may run on, as the list of editions does.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(Options, TheBenchmarkRidesTheLevelNamed) {
  std::string error;
  // The level after --benchmark is optional, and level 1 stands in when it is left out.
  EXPECT_EQ(Parse({"--benchmark"}, error)->rideLevel, 1);
  EXPECT_EQ(Parse({"--benchmark", "10"}, error)->rideLevel, 10);
  EXPECT_EQ(Parse({"--benchmark", "Level7", "--edition", "BikeWorks"}, error)->rideLevel, 7);
  EXPECT_FALSE(Parse({"--benchmark", "11"}, error));
  // The range message is the one --ride gives, but it must name the option that was actually
  // typed.
  EXPECT_NE(error.find("--benchmark takes a level number from 1 to 10"), std::string::npos) << error;
}

TEST(Options, ReadsCommandsAndValues) {
  std::string error;
  auto o = Parse({"--ride", "Level2", "--headless", "--frame-time", "0.02", "--seconds", "3", "--data-dir", "/tmp/x"},
                 error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->command, Command::Ride);
  EXPECT_EQ(o->rideLevel, 2);
  EXPECT_TRUE(o->headless);
  EXPECT_DOUBLE_EQ(o->frameTime, 0.02);
  EXPECT_EQ(o->seconds, 3.0);
  EXPECT_EQ(o->dataDir, "/tmp/x");
  // No --size was given, so these are the defaults.
  EXPECT_EQ(o->width, 1280);
  EXPECT_EQ(o->height, 720);
  EXPECT_FALSE(o->gles);
  o = Parse({"--ride", "10", "--edition", "QuadRuins"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->rideLevel, 10);
  EXPECT_EQ(o->edition, "QuadRuins");
  o = Parse({"--ride", "TestHazards"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->rideCourse, "TestHazards") << "a course by name, in level 1's place";
  EXPECT_EQ(o->rideLevel, 1);
  // A name of the LevelN form goes into rideLevel and leaves rideCourse empty, unlike TestHazards
  // above.
  o = Parse({"--ride", "Level3"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->rideCourse, "");
  o = Parse({"--ride"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->rideLevel, 1) << "level 1 when none is named";
  o = Parse({"store-dump", "--data-dir", "/tmp/y", "--edition", "BikeSnow"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->command, Command::StoreDump);
  o = Parse({"--size", "2400x1080", "--gles"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->width, 2400);
  EXPECT_EQ(o->height, 1080);
  EXPECT_EQ(o->gles, true);
  o = Parse({"--benchmark", "--size", "1920x1080"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->command, Command::Benchmark);
  o = Parse({"--gles", "--gl"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->gles, false);  // the last one counts
  o = Parse({"soak", "--cycles", "12", "--courses", "3"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->command, Command::Soak);
  EXPECT_EQ(o->soakCycles, 12);
  EXPECT_EQ(o->soakCourses, 3);
  o = Parse({"soak"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->soakCycles, 1000) << "the long form by default";
  EXPECT_EQ(o->soakCourses, 0) << "every course";
  // Zero and 1000001 lie outside the accepted range, one at either end.
  for (const char* bad : {"0", "-3", "x", "1000001"}) {
    EXPECT_FALSE(Parse({"soak", "--cycles", bad}, error)) << bad;
    EXPECT_NE(error.find("--cycles takes a whole number from 1"), std::string::npos) << error;
  }
  o = Parse({"check-content"}, error);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->command, Command::CheckContent);
  EXPECT_EQ(o->commandArg, "");
}

TEST(HeadlessRunner, ScriptDrivesFramesAndTraceAndLogRecordThem) {
  TempDir dir;
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before RunScene reads it.
  std::ofstream(dir / "input.txt") << "0.1 keydown Space\n0.2 keyup Space\n";
  Options o;
  o.headless = true;
  o.frameTime = 0.05;
  // 0.3 s at 0.05 s a frame gives six frames, 0 to 5, matching the six trace lines below.
  o.seconds = 0.3;
  o.scriptFile = dir / "input.txt";
  o.traceFile = dir / "trace.jsonl";
  o.logFile = dir / "log.txt";
  engine::Log::SetStderr(false);
  engine::Scene scene;
  scene.CreateObject("k").AddComponent<KeyLogger>();
  // The callback is handed the trace line before its closing brace, so what it appends becomes a
  // further field of the same JSON object.
  ASSERT_EQ(RunScene(scene, o, [](std::string& line) { line += ",\"extra\":true"; }), 0);
  engine::Log::SetStderr(true);

  // Frame number, time, message: the key goes down at 0.1 s, which is frame 2 (2 x 0.05). It is
  // still held in frame 3, yet no second line appears, because GetKeyDown reports the press and
  // not the hold.
  EXPECT_EQ(ReadAll(dir / "log.txt"), "2 0.100 space\n");
  const std::string trace = ReadAll(dir / "trace.jsonl");
  EXPECT_EQ(trace,
            "{\"frame\":0,\"unscaledTime\":0,\"time\":0,\"timeScale\":1,\"extra\":true}\n"
            "{\"frame\":1,\"unscaledTime\":0.05,\"time\":0.05,\"timeScale\":1,\"extra\":true}\n"
            "{\"frame\":2,\"unscaledTime\":0.1,\"time\":0.1,\"timeScale\":1,\"extra\":true}\n"
            "{\"frame\":3,\"unscaledTime\":0.15,\"time\":0.15,\"timeScale\":1,\"extra\":true}\n"
            "{\"frame\":4,\"unscaledTime\":0.2,\"time\":0.2,\"timeScale\":1,\"extra\":true}\n"
            "{\"frame\":5,\"unscaledTime\":0.25,\"time\":0.25,\"timeScale\":1,\"extra\":true}\n");
}

TEST(Benchmark, RidesTheEditionsStoredSolutionElseTheTestsScriptedRide) {
  TempDir content;
  std::filesystem::create_directories(content / "solutions/BikeHills");
  std::ofstream(content / "solutions/BikeHills/Level1.txt") << "0.6 keydown Up\n";
  // Joining with "" leaves a trailing separator on the content path, the form the function is
  // given throughout this test.
  EXPECT_EQ(BenchmarkScriptPath((content / "").string(), "BikeHills", false),
            (content / "solutions/BikeHills/Level1.txt").string());
  // No solution is stored for either Coast edition, so both calls fall back, and the last argument
  // picks the quad or the bike ride.
  const std::string quad = BenchmarkScriptPath((content / "").string(), "QuadCoast", true);
  const std::string bike = BenchmarkScriptPath((content / "").string(), "BikeCoast", false);
  EXPECT_TRUE(quad.ends_with("tests/game/rides/level1-quad.txt")) << quad;
  EXPECT_TRUE(bike.ends_with("tests/game/rides/level1.txt")) << bike;
  // The fallback rides must exist on disk too, so moving or renaming them fails here.
  EXPECT_TRUE(std::filesystem::is_regular_file(quad));
  EXPECT_TRUE(std::filesystem::is_regular_file(bike));
}

TEST(HeadlessRunner, SizeSetsTheScreenThatScriptPixelsCountIn) {
  Options o;
  o.headless = true;
  o.seconds = 0.05;
  // Different from the 1280x720 default, so the check can't pass on an ignored size.
  o.width = 2048;
  o.height = 1536;
  engine::Scene scene;
  ASSERT_EQ(RunScene(scene, o), 0);
  EXPECT_EQ(scene.Input().ScreenSize(), engine::Vector2(2048.f, 1536.f));
}

TEST(HeadlessRunner, UnreadableFilesAreRefusedWithStatusTwo) {
  TempDir dir;
  // The line is well formed except that no key is called Nope.
  std::ofstream(dir / "bad.txt") << "0 keydown Nope\n";
  struct Case {
    std::string script, log;
  };
  // The last case has no script, so the log in a directory that doesn't exist is what stops it.
  const Case cases[] = {
      {(dir / "missing.txt").string(), ""}, {(dir / "bad.txt").string(), ""}, {"", "/nonexistent-dir/log.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script + c.log);
    Options o;
    o.headless = true;
    o.scriptFile = c.script;
    o.logFile = c.log;
    o.seconds = 0.1;
    engine::Scene scene;
    EXPECT_EQ(RunScene(scene, o), 2);
    // The clock still at 0 shows that the refusal came before any frame ran.
    EXPECT_EQ(scene.GetClock().frame, 0);
  }
}

TEST(HeadlessRunner, QuitEndsTheRun) {
  TempDir dir;
  std::ofstream(dir / "quit.txt") << "0.5 quit\n";
  Options o;
  o.headless = true;
  o.frameTime = 0.1;
  // Far longer than the script needs: without the quit this would be about 1000 frames.
  o.seconds = 100;
  o.scriptFile = dir / "quit.txt";
  engine::Scene scene;
  EXPECT_EQ(RunScene(scene, o), 0);
  EXPECT_EQ(scene.GetClock().frame, 6);  // frames 0..5; the quit latches at frame 5
}
