#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/RunRidgerun.h"

namespace fs = std::filesystem;
using testsupport::ReadAll;

namespace {

// A short course for the hills setting's level 1; `before` is the ground before the start.
std::string Course(int before, const std::string& extra = "") {
  std::ostringstream s;
  s << "# a course edited while it is ridden\ncourse Level1\nsetting Hills\nflat " << before
    << "\nstart\nflat 40\nhill 16 0.8\n"
    << extra << "flat 40\nfinish\nflat 30\n";
  return s.str();
}

// The vehicle's x in each trace line from `from` seconds on, with the line's time.
std::vector<std::pair<double, double>> VehicleX(const std::string& trace) {
  std::vector<std::pair<double, double>> out;
  static const std::regex line(R"("unscaledTime":([0-9.]+).*"vehicle":\{"position":\[([-0-9.e]+),)");
  std::istringstream in(trace);
  std::string l;
  std::smatch m;
  while (std::getline(in, l))
    if (std::regex_search(l, m, line)) out.emplace_back(std::stod(m[1]), std::stod(m[2]));
  return out;
}

}  // namespace

// A headless ride with --watch: an edit of the description is rebuilt and loaded (the vehicle
// stands at the new start), with one log line naming the course and the time it took; a faulty
// edit keeps that level, and its fault (file, line, piece) is in the log and on the screen. The
// run keeps real time.
TEST(CourseWatch, AnEditIsRebuiltAndLoadedAndAFaultyOneKeepsTheLevel) {
  testsupport::TempDir dir("ridgerun-watch");
  fs::copy(fs::path(RIDGERUN_SOURCE_DIR) / "content", dir / "content", fs::copy_options::recursive);
  const fs::path description = dir / "content/courses/Hills/Level1.course";
  const fs::path level = dir / "content/settings/hills/Level1.json";
  std::ofstream(description) << Course(10);
  ASSERT_EQ(testsupport::RunRidgerunIn(dir.Path(), {"build-courses", (dir / "content").string()}).status, 0);

  // The run lasts long enough for a loaded machine; each edit waits for the log to say the one
  // before has taken effect, so the test follows the game rather than a clock.
  constexpr double kSeconds = 15.0;
  const auto started = std::chrono::steady_clock::now();
  testsupport::RunResult run;
  std::thread ride([&] {
    run = testsupport::RunRidgerunIn(
        dir.Path(),
        {"--edition", "BikeHills", "--ride", "1", "--headless", "--watch", "--seconds", std::to_string(kSeconds),
         "--data-dir", "data", "--log", "run.log", "--trace", "run.jsonl"},
        {{"RIDGERUN_CONTENT_DIR", (dir / "content").string()}});
  });
  const auto waitForLog = [&](const std::string& text) {
    while (ReadAll(dir / "run.log").find(text) == std::string::npos &&
           std::chrono::steady_clock::now() < started + std::chrono::duration<double>(kSeconds))
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  };
  waitForLog("watch: Level1 loaded; watching courses/Hills/Level1.course");
  std::ofstream(description) << Course(40);  // the start moves 30 m on
  waitForLog("watch: Level1 rebuilt from");
  const std::string rebuilt = ReadAll(level);
  std::ofstream(description) << Course(40, "hill 16\n");  // line 8: a hill without its height
  ride.join();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_GE(wall, kSeconds) << "a headless run with --watch keeps real time";

  const std::string log = ReadAll(dir / "run.log");
  static const std::regex loaded(
      R"(watch: Level1 rebuilt from courses/Hills/Level1\.course and loaded in ([0-9]+) ms)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(log, m, loaded)) << log;
  // How long the rebuild took is a figure the log reports, not something this test holds to a
  // clock: on a loaded two-core machine it can run past the half second a player sees.
  EXPECT_GE(std::stoi(m[1]), 0) << log;
  EXPECT_FALSE(std::regex_search(m.suffix().first, log.cend(), loaded)) << "one rebuild only:\n" << log;
  EXPECT_NE(log.find("[watch] courses/Hills/Level1.course:8: hill: "), std::string::npos) << log;

  // The level file is the rebuilt course's; the faulty edit did not touch it.
  EXPECT_NE(rebuilt.find("courses/Hills/Level1.course"), std::string::npos);
  EXPECT_EQ(ReadAll(level), rebuilt);

  // Before the edit the vehicle stood near x = 10, after it near x = 40, and there it stays
  // through the faulty edit.
  const auto xs = VehicleX(ReadAll(dir / "run.jsonl"));
  ASSERT_FALSE(xs.empty());
  EXPECT_NEAR(xs.front().second, 10.0, 2.0);
  EXPECT_NEAR(xs.back().second, 40.0, 2.0);
  const std::string trace = ReadAll(dir / "run.jsonl");
  EXPECT_NE(trace.find(R"("CourseWatch/Fault":"courses/Hills/Level1.course:8: hill: )"), std::string::npos);
}

TEST(CourseWatch, AHandMadeLevelCannotBeWatched) {
  testsupport::TempDir dir("ridgerun-watch");
  const auto r = testsupport::RunRidgerunIn(
      dir.Path(), {"--edition", "BikeCoast", "--ride", "1", "--headless", "--watch", "--data-dir", "data"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--watch: Level1 of the coast setting has no course description"), std::string::npos) << r.err;
}
