#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/courses/BuildCoursesCommand.h"
#include "game/courses/CourseBuilder.h"
#include "game/courses/CourseDescription.h"
#include "support/RunRidgerun.h"

using namespace game;
namespace fs = std::filesystem;

namespace {

// Every fault of a description, as printed.
std::string FaultsOf(const std::string& text) {
  // One list goes to both the reader and the checker, so the returned text can hold faults of
  // either. Layout and check run even when reading found faults, so both must cope with a
  // description that is only partly read.
  std::vector<CourseFault> faults;
  const CourseDescription course = ReadCourseDescription(text, "T.course", faults);
  CheckCourse(course, LayOutCourse(course), faults);
  std::string all;
  for (const CourseFault& f : faults) all += FormatCourseFault("T.course", f) + "\n";
  return all;
}

const std::string kHead = "course T\nsetting Hills\nflat 10\nstart\nflat 20\n";
// The 20 m after the finish meet the required 15 m, so this ending adds no fault of its own.
const std::string kTail = "finish\nflat 20\n";

using testsupport::ReadAll;

struct TempDir : testsupport::TempDir {
  TempDir() : testsupport::TempDir("ridgerun-courses") {}
};

void Write(const fs::path& p, const std::string& text) {
  // An output stream does not create folders; without this step the file would silently not be
  // written.
  fs::create_directories(p.parent_path());
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // the caller reads it or starts a program.
  std::ofstream(p) << text;
}

}  // namespace

// A '#' ends the line with or without a space before it, as in "5#", yet the one that opens a0b0c0
// belongs to the value. The second '#' on the ground line is a comment again.
TEST(CourseDescription, CommentsEndTheLineButAColourIsAValue) {
  std::vector<CourseFault> faults;
  const CourseDescription d =
      ReadCourseDescription("# a course\ncourse T # its name\nground #a0b0c0 # sand\nflat 5#\n", "T", faults);
  EXPECT_TRUE(faults.empty());
  EXPECT_EQ(d.name, "T");
  EXPECT_EQ(d.groundColor, "#a0b0c0");
  ASSERT_EQ(d.pieces.size(), 1u);
  EXPECT_FLOAT_EQ(d.pieces[0].length, 5.f);
}

// The comparison is with the empty string, so a single fault of whatever kind fails the test. The
// two crates, one named and one not, must not clash over a name.
TEST(CourseDescription, AGoodCourseHasNoFault) {
  EXPECT_EQ(FaultsOf(kHead +
                     "ramp 6 1.2\ngap 5 -1\nflat 10\ncheckpoint CP1\nflat 10\nbumps 3 0.3 6\n"
                     "steps 3 0.2 2\nplace Crate dx=2 name=Crate1\nplace Crate\nflat 10\n" +
                     kTail),
            "");
}

TEST(CourseDescription, EachFaultNamesLineAndPieceAndWhatToDo) {
  struct Case {
    std::string text;
    std::string fault;
  };
  const Case cases[] = {
      {kHead + "wobble 3\n" + kTail, "T.course:6: wobble: is not a piece"},
      {kHead + "flat x\n" + kTail, "T.course:6: flat: 'x' is not a number of metres; write flat LENGTH"},
      {kHead + "flat -4\n" + kTail, "T.course:6: flat: a value is out of range; write flat LENGTH"},
      {kHead + "ramp 4\n" + kTail, "T.course:6: ramp: write ramp LENGTH HEIGHT"},
      {kHead + "bumps 2.5 0.3 4\n" + kTail, "T.course:6: bumps: a value is out of range"},
      {kHead + "place Fan spin=3\n" + kTail, "T.course:6: place: 'spin=3' is not dx="},
      {kHead + "flat " + std::string(100, '9') + "\n" + kTail, "'" + std::string(40, '9') + "...' is not a number"},
      {"course T\nsetting Hills\nflat 40\n" + kTail, "T.course: has no start: add a 'start' line on level ground"},
      {kHead + "flat 20\n", "T.course: has no finish"},
      {kHead + kTail + "finish\nflat 20\n", "T.course:8: finish: a course has one finish; the first is on line 6"},
      {"course T\nsetting Hills\nflat 10\nslope 6 2\nstart\nflat 20\n" + kTail, "start: needs level ground"},
      {kHead + "finish\nflat 5\n", "T.course:6: finish: needs at least 15.0 m of ground after it"},
      {"course T\nsetting Hills\nflat 10\nstart\nflat 5\n" + kTail, "finish: must come at least 10 m after the start"},
      {kHead + "checkpoint A\nflat 5\ncheckpoint A\n" + kTail,
       "T.course:8: checkpoint: the name 'A' is already taken in this course"},
      {kHead + "checkpoint A\nflat 1\ncheckpoint B\nflat 10\n" + kTail,
       "T.course:8: checkpoint: overlaps the checkpoint of line 6 (closer than 3.0 m)"},
      {kHead + "place Crate name=Ground\n" + kTail, "the name 'Ground' is already taken"},
      {kHead + "gap 4\ncheckpoint A\nflat 10\n" + kTail, "T.course:7: checkpoint: stands over the gap of line 6"},
      // Flat ground into a pit: the wheels bridge a little, no more.
      {kHead + "gap 6\nflat 10\n" + kTail, "T.course:6: gap: 6.0 m cannot be jumped"},
      // A checkpoint just before a ramp leaves no run-up: the restart could never clear it.
      {kHead + "checkpoint A\nflat 1\nramp 3 1\ngap 12\nflat 10\n" + kTail, "T.course:9: gap: 12.0 m cannot be jumped"},
      {kHead + "gap 4 3\nflat 10\n" + kTail, "T.course:6: gap: its far side, 3.0 m up, cannot be reached"},
      {"setting Hills\nflat 10\nstart\nflat 20\n" + kTail, "T.course: has no 'course NAME' line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A search, not an equality: a case may raise further faults, and most expected texts leave
    // out the end of the message.
    EXPECT_NE(FaultsOf(c.text).find(c.fault), std::string::npos) << FaultsOf(c.text);
  }
}

TEST(CourseDescription, AnOverlongDescriptionIsRefusedBeforeItIsRead) {
  std::vector<CourseFault> faults;
  // One byte over the limit. A single fault and no pieces show that the reader stopped at the
  // length.
  const CourseDescription d = ReadCourseDescription(std::string(kMaxCourseBytes + 1, '#'), "T.course", faults);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].message.find("at most 65536 bytes"), std::string::npos);
  EXPECT_TRUE(d.pieces.empty());
}

TEST(CourseLayout, PiecesFollowOneAnotherAlongTheCourse) {
  std::vector<CourseFault> faults;
  const CourseDescription d = ReadCourseDescription(
      kHead + "ramp 4 1\nslope 2 -1\ngap 5 -0.5\nstep 0.5\nsteps 2 0.25 3\nplace Fan dx=2 dy=1\n" + kTail, "T", faults);
  ASSERT_TRUE(faults.empty());
  // Along x: the head ends at 30, the ramp at 34, the slope at 36 and the gap at 41. The step's
  // wall ends at 41.05, and the two steps, each a 0.05 wall and a 3 m tread, end at 44.1 and
  // 47.15.
  const CourseLayout l = LayOutCourse(d);
  // The ramp's lip is its highest point and its steepest: 2 * height / length.
  EXPECT_FLOAT_EQ(l.GroundAt(34.f), 1.f);
  // The ramp is a parabola, height * (distance / length) squared: 3.5 m along the 4 m it is 0.766
  // m high.
  EXPECT_NEAR(l.GroundAt(33.5f), 1.f * (3.5f / 4.f) * (3.5f / 4.f), 1e-3);
  EXPECT_FLOAT_EQ(l.GroundAt(36.f), 0.f);
  // The pit: deep inside, the far side 0.5 m lower, then a wall 0.5 m up and two steps.
  ASSERT_EQ(l.gaps.size(), 1u);
  EXPECT_FLOAT_EQ(l.gaps[0].x0, 36.f);
  EXPECT_FLOAT_EQ(l.gaps[0].x1, 41.f);
  EXPECT_FLOAT_EQ(l.gaps[0].runUp, 26.f);  // from the start
  EXPECT_LT(l.GroundAt(38.5f), -5.f);
  EXPECT_FLOAT_EQ(l.GroundAt(41.f), -0.5f);
  EXPECT_NEAR(l.GroundAt(41.05f), 0.f, 1e-4);
  EXPECT_NEAR(l.GroundAt(42.f), 0.25f, 1e-4);
  EXPECT_NEAR(l.GroundAt(45.f), 0.5f, 1e-4);
  // The placed object stands on the ground 2 m ahead, lifted by dy.
  const CourseMarker& fan = l.markers[1];
  EXPECT_EQ(fan.templateName, "Fan");
  // The pieces before it end at 47.15, and dx = 2 gives 49.15. The ground there is 0.5 and dy = 1
  // gives 1.5.
  EXPECT_NEAR(fan.x, 49.15f, 1e-4);  // walls take 5 cm each
  EXPECT_NEAR(fan.y, 1.5f, 1e-4);
  // The camera path covers the whole course and stays above the ground.
  EXPECT_LE(l.cameraPath.front().first, -4.f);
  EXPECT_GE(l.cameraPath.back().first, l.endX);
  for (const auto& [x, y] : l.cameraPath) EXPECT_GE(y, l.GroundAt(x) + 2.f) << x;
}

TEST(BuildCourses, WritesEachLevelAndCheckContentSeesWhenItIsStale) {
  TempDir dir;
  // Every setting has its scenery kit; the hills' own serves.
  fs::create_directories(dir.Path() / "scenery");
  fs::copy_file(fs::path(RIDGERUN_SOURCE_DIR) / "content/scenery/Hills.kit", dir.Path() / "scenery/Hills.kit");
  const fs::path source = dir.Path() / "courses/Hills/Level2.course";
  Write(source, "course Level2\nsetting Hills\nflat 10\nstart\nflat 30\nfinish\nflat 20\n");
  std::ostringstream out, err;
  ASSERT_EQ(RunBuildCoursesCommand(dir.Path(), out, err), 0) << err.str();
  const fs::path level = CourseLevelPath(dir.Path(), "Hills", "Level2");
  const std::string made = ReadAll(level);
  EXPECT_NE(made.find("\"name\": \"Level2\""), std::string::npos);
  EXPECT_NE(made.find("\"StartPosition\", \"position\": [10, 0, 0]"), std::string::npos);
  EXPECT_EQ(CheckCourseDescriptions(dir.Path(), err), 0) << err.str();

  // A changed description makes the level stale until it is built again.
  Write(source, "course Level2\nsetting Hills\nflat 10\nstart\nflat 40\nfinish\nflat 20\n");
  std::ostringstream stale;
  EXPECT_EQ(CheckCourseDescriptions(dir.Path(), stale), 1);
  EXPECT_NE(stale.str().find("is out of date with courses/Hills/Level2.course: run ridgerun build-courses"),
            std::string::npos);

  // A description with a fault is not written: the level made before stays as it was.
  Write(source, "course Level2\nsetting Hills\nflat 10\nstart\nflat 40\n");
  std::ostringstream faulty;
  EXPECT_EQ(RunBuildCoursesCommand(dir.Path(), out, faulty), 1);
  EXPECT_NE(faulty.str().find("courses/Hills/Level2.course: has no finish"), std::string::npos);
  EXPECT_EQ(ReadAll(level), made);
}

// Both mismatches come out of one run, and neither a Level3 nor its file is made from a
// description that contradicts its place.
TEST(BuildCourses, ADescriptionMustMatchItsFileAndFolder) {
  TempDir dir;
  Write(dir.Path() / "courses/Hills/Level3.course",
        "course Level4\nsetting Coast\nflat 10\nstart\nflat 30\nfinish\nflat 20\n");
  std::ostringstream out, err;
  EXPECT_EQ(RunBuildCoursesCommand(dir.Path(), out, err), 1);
  EXPECT_NE(err.str().find("names the course 'Level4' but the file is Level3.course"), std::string::npos);
  EXPECT_NE(err.str().find("says 'setting Coast' but lies in courses/Hills"), std::string::npos);
  EXPECT_FALSE(fs::exists(CourseLevelPath(dir.Path(), "Hills", "Level3")));
}

// A course made by the tool is a level the game loads and rides: the whole runner, on a copy of
// the game's content whose hills level 1 comes from a description.
TEST(BuildCourses, AMadeCourseIsRiddenToItsEndByTheRunner) {
  TempDir dir;
  const fs::path content = dir.Path() / "content";
  // Building writes into the content folder, so the test works on a copy and leaves the source
  // tree alone.
  fs::copy(fs::path(RIDGERUN_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
  // Matching by file name removes level 1 of each setting, so the level ridden below can only be
  // the one built here.
  for (const auto& e : fs::recursive_directory_iterator(content))
    if (e.path().filename() == "Level1.json") fs::remove(e.path());
  // The start is at x = 10, the ramp runs from 50 to 56, the gap from 56 to 60, and the finish is
  // at 80.
  Write(content / "courses/Hills/Level1.course",
        "course Level1\nsetting Hills\nflat 10\nstart\nflat 40\nramp 6 1\ngap 4 -1\nflat 20\nfinish\nflat 30\n");
  const std::string bin = std::string(RIDGERUN_BINARY_DIR) + "/ridgerun";
  const std::string quiet = " >" + (dir.Path() / "out.txt").string() + " 2>&1";
  ASSERT_EQ(std::system((bin + " build-courses " + content.string() + quiet).c_str()), 0)
      << ReadAll(dir.Path() / "out.txt");
  ASSERT_EQ(std::system((bin + " check-content " + content.string() + quiet).c_str()), 0)
      << ReadAll(dir.Path() / "out.txt");
  // The tap at 3 s starts the countdown; "GO" comes at 4.5 s.
  Write(dir.Path() / "throttle.txt", "3 tap 640 360\n4.6 keydown Up\n");
  const fs::path trace = dir.Path() / "trace.jsonl";
  const std::string ride = "RIDGERUN_CONTENT_DIR=" + content.string() + " " + bin +
                           " --edition BikeHills --ride Level1 --headless --frame-time 0.02 --seconds 18 --data-dir " +
                           (dir.Path() / "data").string() + " --script " + (dir.Path() / "throttle.txt").string() +
                           " --trace " + trace.string() + quiet;
  ASSERT_EQ(std::system(ride.c_str()), 0) << ReadAll(dir.Path() / "out.txt");
  // Somewhere on the way the vehicle is past the gap (x 56 to 60) on the far side's ground.
  std::ifstream lines(trace);
  bool pastGap = false;
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find("\"position\":[");
    if (at == std::string::npos) continue;
    // The 12 is the length of the searched text, so the number read is x; stof stops at the comma.
    // 64 lies 4 m past the gap's far edge.
    if (std::stof(line.substr(at + 12)) > 64.f) pastGap = true;
  }
  EXPECT_TRUE(pastGap);
}
