/*
 * Checks how scenery kits are read from text, how one kit borrows from another, and how their
 * props are placed beside a course. Most tests append a few lines to one small kit text, read it,
 * and compare either the parsed fields or the printed faults. The placement tests go further: a
 * description is read, laid out, in one test dressed with props, and then checked against the kit.
 * Two tests leave the in-memory texts: one loads the kits in the source tree's content folder, the
 * other runs the build and check commands on a temporary folder. Readers and checkers append to a
 * fault list that the caller owns, so a list reused across calls keeps its earlier entries.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/courses/BuildCoursesCommand.h"
#include "game/courses/CourseBuilder.h"
#include "game/courses/CourseDescription.h"
#include "game/courses/SceneryKit.h"
#include "support/RunRidgerun.h"

using namespace game;
namespace fs = std::filesystem;

namespace {

// A kit of two props, enough for the placement rules (a real setting's kit needs eight).
const std::string kKit =
    "kit Test\ncolour lip #8cc152\ncolour soil #7a5634\ncolour wood #6b4a2b\nstrata soil\nnear lip 3\n"
    "far lip hills 30\nprop Tree 1.5 near mid far\n  cylinder 0.4 2 wood at 0 1 0\n  cone 2 3 lip at 0 3 0\n"
    "prop Rock 0.8 near\n  ball 1.6 soil at 0 0.5 0\n";

// Joins the faults one to a line, so a test can search for part of a message or compare with an
// empty string. The K.kit label is fixed, even for faults that come from a course description.
std::string Faults(const std::vector<CourseFault>& faults) {
  std::string all;
  for (const CourseFault& f : faults) all += FormatCourseFault("K.kit", f) + "\n";
  return all;
}

// Uses EXPECT rather than ASSERT because a fatal gtest assertion can only return from a void
// function. A broken base text therefore fails here, but the calling test still runs on.
SceneryKit TestKit() {
  std::vector<CourseFault> faults;
  SceneryKit kit = ReadSceneryKit(kKit, faults);
  EXPECT_TRUE(faults.empty()) << Faults(faults);
  return kit;
}

}  // namespace

TEST(SceneryKit, ReadsPaletteGroundBackdropAndProps) {
  const SceneryKit kit = TestKit();
  EXPECT_EQ(kit.name, "Test");
  ASSERT_EQ(kit.props.size(), 2u);
  EXPECT_EQ(kit.props[0].parts.size(), 2u);
  EXPECT_EQ(kit.props[0].parts[1].shape, KitShape::Cone);
  // The part was written as "cone 2 3", so its second number is expected in size.y.
  EXPECT_FLOAT_EQ(kit.props[0].parts[1].size.y, 3.f);
  EXPECT_EQ(kit.props[1].rows, unsigned(kRowNear));
  // The palette entry #6b4a2b has red 0x6b, which is 107, so the channel is expected as 107 / 255,
  // about 0.42.
  EXPECT_FLOAT_EQ(kit.Colour("wood").r, 0x6b / 255.f);
  EXPECT_EQ(kit.farShape, FarShape::Hills);
  EXPECT_EQ(kit.weather, KitWeather::None);
  std::vector<CourseFault> faults;
  const SceneryKit snowy = ReadSceneryKit(kKit + "weather snow lip\n", faults);
  EXPECT_TRUE(faults.empty()) << Faults(faults);
  EXPECT_EQ(snowy.weather, KitWeather::Snow);
  EXPECT_EQ(snowy.weatherColour, "lip");
  EXPECT_EQ(kit.dust, KitDust::Earth);  // the soil's colour when the kit says nothing
  EXPECT_TRUE(kit.dustColour.empty());
  const SceneryKit sandy = ReadSceneryKit(kKit + "dust lip sand\n", faults);
  EXPECT_TRUE(faults.empty()) << Faults(faults);
  EXPECT_EQ(sandy.dust, KitDust::Sand);
  EXPECT_EQ(sandy.dustColour, "lip");
  // A round part can be rounder than the scenery's default, in any order after its place.
  const SceneryKit wheel =
      ReadSceneryKit(kKit + "prop Wheel 0.4\n  cylinder 0.7 0.1 lip at 0 0 0 sides 12 tilt 90\n", faults);
  // The same fault list has served the snow, sand and wheel reads without being cleared, so this
  // also fails if an earlier one left a fault.
  EXPECT_TRUE(faults.empty()) << Faults(faults);
  ASSERT_EQ(wheel.props.size(), 3u);
  EXPECT_EQ(wheel.props[2].parts[0].sides, 12);
  EXPECT_FLOAT_EQ(wheel.props[2].parts[0].tiltDeg, 90.f);
  // Zero means the kit gave no number of sides; written values must lie from 3 to 24.
  EXPECT_EQ(kit.props[0].parts[0].sides, 0);
}

TEST(SceneryKit, EachFaultNamesItsLineAndWhatToDo) {
  const struct {
    const char* line;
    const char* says;
  } cases[] = {
      {"colour leaf green", "write colour NAME #rrggbb"},
      {"spacing 5\ncone 2 3 lip at 0 1 0", "a part belongs to a prop"},
      {"prop Tree", "write prop NAME RADIUS"},
      {"prop Shrub 1 sky", "its rows are near, mid, far or sea (and rare)"},
      {"prop Tree 1", "the prop 'Tree' is already in this kit"},
      {"far lip spikes 30", "hills|mountains|skyline|dunes"},
      {"tree 1 2", "is not a kit line"},
      {"lip moss", "names the colour 'moss', which no 'colour' line defines"},
      {"weather hail", "write weather none|snow|dust|spray|leaves [COLOUR]"},
      {"weather snow frost", "names the colour 'frost'"},
      {"dust lip gravel", "write dust COLOUR earth|sand|snow|dust"},
      {"dust mud earth", "names the colour 'mud'"},
      {"prop Bush 1\n  ball 1 lip at 0 0 0 sides 2", "number of sides (3 to 24)"},
      {"prop Bush 1\n  ball 1 lip at 0 0 0 sides 6.5", "number of sides (3 to 24)"},
  };
  // Each case gets a fresh list, so a message cannot be matched by a fault of the case before. The
  // base text ends inside the Rock prop; that is why the stray cone case puts a spacing line
  // first, or the cone would simply join the rock.
  for (const auto& c : cases) {
    std::vector<CourseFault> faults;
    ReadSceneryKit(kKit + c.line + "\n", faults);
    EXPECT_NE(Faults(faults).find(c.says), std::string::npos) << c.line << " gave:\n" << Faults(faults);
  }
  std::vector<CourseFault> faults;
  ReadSceneryKit(kKit + "prop Bush 1\n  ball 1 lip at 0 0 0\n  box 1 1 leaf at 0 0 0\n", faults);
  EXPECT_NE(Faults(faults).find("K.kit:15: box: write box W H D COLOUR at X Y Z"), std::string::npos) << Faults(faults);
}

TEST(SceneryKit, ASecondSettingTakesThePropsOfTheFirstAndNeedsItsColours) {
  SceneryKit base = TestKit();
  std::vector<CourseFault> faults;
  // This palette leaves out wood, which the trunk of the borrowed Tree uses, so the fault appears
  // only once the kit is resolved against its base.
  SceneryKit second = ReadSceneryKit("kit Test2\nlike Test\ncolour lip #aab24a\ncolour soil #6e4c2e\n", faults);
  ResolveSceneryKit(second, &base, faults);
  EXPECT_NE(Faults(faults).find("whose colour 'wood' this kit's palette lacks"), std::string::npos) << Faults(faults);
  // The missing colour's fault is still in the list and would fail the emptiness check below.
  faults.clear();
  second =
      ReadSceneryKit("kit Test2\nlike Test\ncolour lip #aab24a\ncolour soil #6e4c2e\ncolour wood #4a3020\n", faults);
  ResolveSceneryKit(second, &base, faults);
  EXPECT_TRUE(faults.empty()) << Faults(faults);
  EXPECT_EQ(second.props.size(), 2u);
}

TEST(SceneryKit, EverySettingOfTheGameHasAFullKit) {
  const fs::path content = fs::path(RIDGERUN_SOURCE_DIR) / "content";
  for (const char* setting :
       {"Hills", "Hills2", "Coast", "Coast2", "Scrap", "Scrap2", "Snow", "Snow2", "Works", "Ruins"}) {
    std::vector<CourseFault> faults;
    const auto kit = LoadSceneryKit(SceneryKitPath(content, setting), faults);
    // Must be fatal: the kit is dereferenced on the next line.
    ASSERT_TRUE(kit) << setting << ":\n" << Faults(faults);
    EXPECT_GE(kit->props.size(), kMinKitProps) << setting;
  }
}

// Props stand behind the course: not over the ridden line, not between it and the camera path.
TEST(CourseScenery, PropsThatReachTheCourseOrStandBeforeItAreFaults) {
  const SceneryKit kit = TestKit();
  const struct {
    const char* line;
    const char* says;  // nullptr: no fault
  } cases[] = {
      {"scenery Tree z=7", nullptr},  // half the width 4, a 1.5 m footprint, 0.5 m clearance: 6 is the least
      {"scenery Tree z=5", "stands in the ridden line; give it z= of at least 6.0 m"},
      {"scenery Rock z=0", "stands in the ridden line"},
      {"scenery Tree z=-7", "stands between the camera path and the course"},
      {"scenery Tree z=8 scale=3", "stands in the ridden line"},
      {"scenery Palm z=9", "prop 'Palm' is not in the Test kit"},
      {"scenery Tree z=9 colour=red", "is not dx=, z= (metres, at most 200), scale= (0.2 to 5) or turn="},
  };
  for (const auto& c : cases) {
    std::vector<CourseFault> faults;
    // The case's line goes in after 10 m and 20 m of flat, so without dx= the prop is at x 30,
    // with ground on both sides. At scale=3 the tree's footprint grows to 4.5 m, so it needs 4 +
    // 4.5 + 0.5 = 9 m and z=8 is too near.
    const std::string text =
        "course T\nsetting Test\nflat 10\nstart\nflat 20\n" + std::string(c.line) + "\nflat 20\nfinish\nflat 20\n";
    const CourseDescription course = ReadCourseDescription(text, "T.course", faults);
    const CourseLayout layout = LayOutCourse(course);
    CheckScenery(course, layout, &kit, faults);
    const std::string all = Faults(faults);
    if (!c.says)
      EXPECT_EQ(all, "") << c.line;
    else
      EXPECT_NE(all.find(c.says), std::string::npos) << c.line << " gave:\n" << all;
  }
}

TEST(CourseScenery, TheDressingRepeatsKeepsClearOfTheCourseAndCanBeTurnedOff) {
  const SceneryKit kit = TestKit();
  const std::string text =
      "course T\nsetting Test\nwidth 10\nflat 10\nstart\nflat 80\nscenery Rock dx=-5 z=8\nfinish\nflat 20\n";
  std::vector<CourseFault> faults;
  const CourseDescription course = ReadCourseDescription(text, "T.course", faults);
  // Two layouts of one course are dressed separately to show that the same input gives the same
  // scenery, which a rebuilt level needs to compare equal.
  CourseLayout a = LayOutCourse(course), b = LayOutCourse(course);
  DressCourse(course, kit, a);
  DressCourse(course, kit, b);
  ASSERT_GT(a.scenery.size(), 20u);
  // Fatal because the loop indexes both lists by the size of the first.
  ASSERT_EQ(a.scenery.size(), b.scenery.size());
  for (std::size_t i = 0; i < a.scenery.size(); ++i) {
    EXPECT_EQ(a.scenery[i].prop, b.scenery[i].prop);
    EXPECT_EQ(a.scenery[i].x, b.scenery[i].x);
    EXPECT_EQ(a.scenery[i].z, b.scenery[i].z);
  }
  // The rock, only a near prop, never in the mid or far rows; the course's own line is kept.
  bool ownRock = false;
  for (const SceneryPlacement& p : a.scenery) {
    // The bound is 5.5 + 1 + 4 + 0.01 = 10.51 m, where 5.5 is half the course width of 10 plus the
    // 0.5 m clearance. The rock written in the description, at z 8, is within it too.
    if (p.prop == "Rock") EXPECT_LT(p.z, 5.5f + 0.8f * 1.25f + 4.f + 0.01f);
    // The flats before the scenery line end at 10 + 80 = 90, and dx=-5 puts the rock at 85. The
    // test on the line number keeps a generated rock at the same x from counting.
    ownRock = ownRock || (p.line > 0 && p.prop == "Rock" && p.x == 85.f);
  }
  EXPECT_TRUE(ownRock);
  CheckScenery(course, a, &kit, faults);
  EXPECT_TRUE(faults.empty()) << Faults(faults);

  std::vector<CourseFault> offFaults;
  // The switch is put ahead of the course line, and the rest of the text stays the same, so the
  // one prop left is the rock the description asks for.
  const CourseDescription off = ReadCourseDescription("dressing off\n" + text, "T.course", offFaults);
  CourseLayout c = LayOutCourse(off);
  DressCourse(off, kit, c);
  EXPECT_EQ(c.scenery.size(), 1u);
}

TEST(BuildCourses, ASettingWithoutItsKitIsReported) {
  testsupport::TempDir dir("ridgerun-scenery");
  // The folders must exist first, since opening an ofstream does not create them.
  fs::create_directories(dir.Path() / "courses/Hills");
  fs::create_directories(dir.Path() / "settings/hills");
  {
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the command reads it.
    std::ofstream(dir.Path() / "courses/Hills/Level2.course")
        << "course Level2\nsetting Hills\nflat 10\nstart\nflat 30\nfinish\nflat 20\n";
  }
  std::ostringstream out, err;
  EXPECT_EQ(RunBuildCoursesCommand(dir.Path(), out, err), 1);
  EXPECT_NE(err.str().find("scenery/Hills.kit: is missing: every setting has a scenery kit"), std::string::npos)
      << err.str();
  std::ostringstream check;
  // A lower bound, so further reports do not break the test; the message checked next is the one
  // about the settings folder, which the build command's check above did not look for.
  EXPECT_GE(CheckCourseDescriptions(dir.Path(), check), 2);
  EXPECT_NE(check.str().find("settings/hills: the setting has no scenery kit"), std::string::npos) << check.str();
}
