/*
 * Builds a level from a course description by walking its pieces once along x. LayOutCourse fills
 * a CourseLayout with the ground line, gaps, markers, scenery and camera path, and every other
 * step works on that layout. DressCourse then appends automatic props, so it runs before
 * CheckScenery if those props are to be checked as well. CheckCourse and CheckScenery leave the
 * layout alone and append to the caller's list of faults. WriteCourseTemplate turns the result
 * into JSON text without checking it, so the caller has to look at the faults first.
 */
#include "game/courses/CourseBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

#include "engine/content/JsonWriter.h"
#include "engine/core/NumberText.h"
#include "game/contract/CourseContract.h"

namespace game {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kGravity = 9.81f;
constexpr float kWall = 0.05f;            // horizontal run of a wall or a pit's side, metres
constexpr float kPitDepth = 8.f;          // a pit's floor below its lower rim, metres
constexpr float kSample = 0.5f;           // spacing of the points of curved pieces, metres
constexpr float kMarkerSpacing = 3.f;     // start, checkpoints and finish at least this far apart
constexpr float kRunOut = 15.f;           // ground after the finish to stop on
constexpr float kLevelTolerance = 0.05f;  // "level ground" for the start: height change within 1.5 m

// A cursor that appends to the ground line: x and y hold the last point written through it, and
// the next piece starts there. It keeps a reference to the caller's vector, which must outlive it.
class ProfileWriter {
public:
  explicit ProfileWriter(std::vector<std::pair<float, float>>& out) : m_out(out) {}
  float x = 0.f, y = 0.f;

  // Points must arrive with x increasing, because GroundAt searches the line from left to right
  // and takes the first segment that reaches x.
  void LineTo(float nx, float ny) {
    x = nx;
    y = ny;
    m_out.emplace_back(x, y);
  }
  // A curve y = y0 + rise * shape(t), t from 0 to 1 over `length`.
  template <typename Shape>
  void Curve(float length, float rise, Shape shape) {
    // The foot of the curve is copied first because LineTo moves x and y with each point.
    const float x0 = x, y0 = y;
    // A 10 m curve gets 20 segments. At least two are made, so that even a very short hump has a
    // point at t = 0.5, its top. The loop starts at 1 because the cursor already stands on the
    // point for t = 0.
    const int n = std::max(2, static_cast<int>(std::ceil(length / kSample)));
    for (int i = 1; i <= n; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(n);
      LineTo(x0 + length * t, y0 + rise * shape(t));
    }
  }

private:
  std::vector<std::pair<float, float>>& m_out;
};

// Rises from 0 to 1 at t = 0.5 and returns to 0, with slope 0 at both ends, so a hill joins flat
// ground without a corner and leaves the cursor at the height it started from.
float Hump(float t) { return 0.5f * (1.f - std::cos(2.f * kPi * t)); }
float Kicker(float t) { return t * t; }  // slope 0 at the foot, 2 * height / length at the lip

// Rounds to three decimals: 1.23456 becomes 1.235. A value such as -0.0004 rounds to negative
// zero, which compares equal to 0 and is replaced by plain 0.
std::string Num(float v) {
  float r = std::round(v * 1000.f) / 1000.f;
  if (r == 0.f) r = 0.f;  // no "-0"
  return engine::FormatFloat(r);
}

// A measure in a message: one decimal is enough to act on.
std::string Short(float v) { return engine::FormatFixed(v, 1); }

}  // namespace

// Interpolates linearly between the two points around x: with points (0, 0) and (10, 2), x = 5
// gives 1. Beyond either end it returns the end point's height, and 0 for an empty line.
float CourseLayout::GroundAt(float x) const {
  if (profile.empty()) return 0.f;
  if (x <= profile.front().first) return profile.front().second;
  for (std::size_t i = 1; i < profile.size(); ++i) {
    const auto [x1, y1] = profile[i];
    if (x <= x1) {
      const auto [x0, y0] = profile[i - 1];
      if (x1 <= x0) return y1;
      return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
    }
  }
  return profile.back().second;
}

// Pieces of ground move the cursor; markers, placed objects and scenery only record a position
// relative to it. Those lines also leave lastSlopeDeg alone, so one written between a ramp and its
// gap does not hide the take-off angle.
CourseLayout LayOutCourse(const CourseDescription& course) {
  CourseLayout layout;
  ProfileWriter g(layout.profile);
  // A wall behind the start keeps a reversing rider on the course.
  layout.profile.emplace_back(-12.f, 6.f);
  // The first piece starts at (0, 0), with 11.9 m of flat ground between it and the foot of the
  // wall.
  g.LineTo(-11.9f, 0.f);
  g.LineTo(0.f, 0.f);
  float lastSlopeDeg = 0.f;  // of the ground just before the cursor, for gaps
  float runUpFrom = 0.f;     // where a rider last stood still or landed
  for (const CoursePiece& p : course.pieces) {
    switch (p.kind) {
      case PieceKind::Flat:
        g.LineTo(g.x + p.length, g.y);
        lastSlopeDeg = 0.f;
        break;
      case PieceKind::Slope:
        g.LineTo(g.x + p.length, g.y + p.rise);
        // The angle is signed: a rise of 1 m over 10 m gives 5.7 degrees, and a falling slope
        // gives a negative take-off angle.
        lastSlopeDeg = std::atan2(p.rise, p.length) * 180.f / kPi;
        break;
      case PieceKind::Hill:
        g.Curve(p.length, p.rise, Hump);
        lastSlopeDeg = 0.f;
        break;
      case PieceKind::Bumps:
        for (int i = 0; i < p.count; ++i) g.Curve(p.length, p.rise, Hump);
        lastSlopeDeg = 0.f;
        break;
      case PieceKind::Ramp:
        g.Curve(p.length, p.rise, Kicker);
        // The angle at the lip, not the average: t * t has slope 2 at t = 1, so a ramp 4 m long
        // and 1 m high leaves at atan(2 / 4), about 26.6 degrees.
        lastSlopeDeg = std::atan2(2.f * p.rise, p.length) * 180.f / kPi;
        break;
      case PieceKind::Step:
        // The step leans over kWall instead of standing upright, which keeps x increasing along
        // the ground line. It also makes the course 0.05 m longer.
        g.LineTo(g.x + kWall, g.y + p.rise);
        lastSlopeDeg = 0.f;
        break;
      case PieceKind::Steps:
        // Length and rise are for each step: three steps of 1 m length and 0.2 m rise take 3.15 m
        // and climb 0.6 m.
        for (int i = 0; i < p.count; ++i) {
          g.LineTo(g.x + kWall, g.y + p.rise);
          g.LineTo(g.x + p.length, g.y);
        }
        lastSlopeDeg = 0.f;
        break;
      case PieceKind::Gap: {
        const float x0 = g.x, y0 = g.y;
        // Measured from the lower rim, so the pit is at least kPitDepth deep from both sides: with
        // y0 = 2 and a rise of -1 the floor lies at 1 - 8 = -7.
        const float floor = std::min(y0, y0 + p.rise) - kPitDepth;
        // Both side walls lie inside the piece, so the width from rim to rim is exactly p.length.
        // The length must exceed two walls, 0.1 m, for x to keep increasing.
        g.LineTo(x0 + kWall, floor);
        g.LineTo(x0 + p.length - kWall, floor);
        g.LineTo(x0 + p.length, y0 + p.rise);
        // Recorded before the two resets below, since it needs the slope and run-up that led into
        // this gap. Afterwards the run-up counts from the far rim, where the rider lands.
        layout.gaps.push_back({x0, x0 + p.length, p.line, lastSlopeDeg, p.rise, x0 - runUpFrom});
        lastSlopeDeg = 0.f;
        runUpFrom = g.x;
        break;
      }
      case PieceKind::Start:
      case PieceKind::CheckPoint:
        // A restart here begins from standstill, so ground before this marker no longer counts as
        // run-up for the next gap.
        runUpFrom = g.x;
        layout.markers.push_back({p.kind, p.line, p.name, "", g.x, g.y, 0.f});
        break;
      case PieceKind::Finish:
        layout.markers.push_back({p.kind, p.line, p.name, "", g.x, g.y, 0.f});
        break;
      case PieceKind::Scenery:
        layout.scenery.push_back({p.templateName, g.x + p.dx, p.z, p.scale, p.rotationDeg, p.line});
        break;
      case PieceKind::Place:
        // Height is filled in below, once the ground ahead is known (dx may look forward).
        layout.markers.push_back({p.kind, p.line, p.name, p.templateName, g.x + p.dx, p.dy, p.rotationDeg});
        break;
    }
  }
  // Taken before the end wall is added, so the wall counts neither towards the course's length nor
  // as ground to stop on after the finish.
  layout.endX = g.x;
  layout.profile.emplace_back(g.x + 0.1f, g.y + 6.f);  // and a wall at the far end
  // Until here y held only the dy of a placed object. The whole ground line, end wall included,
  // must exist before its height can be looked up.
  for (CourseMarker& m : layout.markers)
    if (m.kind == PieceKind::Place) m.y += layout.GroundAt(m.x);

  // The camera path: a point every 8 m, above the highest ground near it, smoothed.
  std::vector<float> heights;
  // Each point takes the highest ground within 8 m on either side, sampled every metre, so
  // neighbouring windows overlap and a hilltop between two points raises both. The first window
  // reaches back to the wall at x = -12, so its height is at least 6 m.
  for (float x = -4.f; x <= layout.endX + 8.f; x += 8.f) {
    float top = -1e9f;
    for (float s = x - 8.f; s <= x + 8.f; s += 1.f) top = std::max(top, layout.GroundAt(s));
    heights.push_back(top);
  }
  // Weights of 1/4, 1/2 and 1/4 soften the jumps between heights; an end point stands in for its
  // absent neighbour. Heights 6, 0, 0 give a first point at 1.5 + 3 + 0 + 3.5 = 8 m and a second
  // at 1.5 + 0 + 0 + 3.5 = 5 m. The x formula must match the sampling loop above.
  for (std::size_t i = 0; i < heights.size(); ++i) {
    const float prev = heights[i > 0 ? i - 1 : i], next = heights[i + 1 < heights.size() ? i + 1 : i];
    const float y = 0.25f * prev + 0.5f * heights[i] + 0.25f * next + kCameraHeight;
    layout.cameraPath.emplace_back(-4.f + 8.f * static_cast<float>(i), y);
  }
  return layout;
}

// The layout must come from this same description. Checking goes on after a fault, so one build
// reports as many problems as it can find.
void CheckCourse(const CourseDescription& course, const CourseLayout& layout, std::vector<CourseFault>& faults) {
  auto fault = [&](int line, PieceKind kind, const std::string& message) {
    faults.push_back({line, line > 0 ? PieceWord(kind) : "", message});
  };
  if (course.name.empty()) faults.push_back({0, "", "has no 'course NAME' line naming its level template"});
  if (course.setting.empty()) faults.push_back({0, "", "has no 'setting NAME' line naming its setting"});
  if (layout.endX > kMaxCourseLength)
    faults.push_back(
        {0, "", "is " + Short(layout.endX) + " m long; a course may be at most " + Short(kMaxCourseLength) + " m"});

  const CourseMarker* start = nullptr;
  const CourseMarker* finish = nullptr;
  // Seeded with the names the level template writes by itself, so that no checkpoint or placed
  // object can take one of them.
  std::set<std::string, std::less<>> names;
  for (std::string_view taken : {CourseContract::kGround, CourseContract::kStartPosition, CourseContract::kCameraSpline,
                                 CourseContract::kFinishName})
    names.emplace(taken);
  for (const CourseMarker& m : layout.markers) {
    if (m.kind == PieceKind::Start || m.kind == PieceKind::Finish) {
      // A reference to the pointer, so that setting slot below sets start or finish itself. The
      // pointers stay valid because the layout is const here.
      const CourseMarker*& slot = m.kind == PieceKind::Start ? start : finish;
      if (slot) {
        fault(m.line, m.kind,
              std::string("a course has one ") + PieceWord(m.kind) + "; the first is on line " +
                  std::to_string(slot->line));
        continue;
      }
      slot = &m;
    } else if (!names.insert(m.name).second) {
      fault(m.line, m.kind,
            "the name '" + m.name + "' is already taken in this course; give it another with " +
                (m.kind == PieceKind::Place ? "name=NAME" : "a new name"));
    }
    // Placed objects may hang over a gap; the other markers need ground under them. The margin is
    // 0.5 m on each side: a gap from 20 to 26 rules out positions between 19.5 and 26.5.
    if (m.kind == PieceKind::Place) continue;
    for (const CourseGap& gap : layout.gaps)
      if (m.x > gap.x0 - 0.5f && m.x < gap.x1 + 0.5f)
        fault(m.line, m.kind,
              "stands over the gap of line " + std::to_string(gap.line) + "; move it onto solid ground");
  }
  if (!start) faults.push_back({0, "", "has no start: add a 'start' line on level ground"});
  if (!finish) faults.push_back({0, "", "has no finish: add a 'finish' line where the course ends"});
  if (start) {
    // Compares the ground 1.5 m behind with that 1.5 m ahead. A slope of 2 percent differs by 0.06
    // m over those 3 m, more than the tolerance, and is refused.
    const float lo = std::min(layout.GroundAt(start->x - 1.5f), layout.GroundAt(start->x + 1.5f));
    const float hi = std::max(layout.GroundAt(start->x - 1.5f), layout.GroundAt(start->x + 1.5f));
    if (hi - lo > kLevelTolerance || std::fabs(layout.GroundAt(start->x) - start->y) > kLevelTolerance ||
        start->x < -8.f)
      fault(start->line, PieceKind::Start, "needs level ground 1.5 m behind and ahead of it; put it on a flat");
  }
  if (start && finish) {
    if (finish->x <= start->x + 10.f) fault(finish->line, PieceKind::Finish, "must come at least 10 m after the start");
    if (layout.endX - finish->x < kRunOut)
      fault(finish->line, PieceKind::Finish,
            "needs at least " + Short(kRunOut) + " m of ground after it to stop on; add a flat after it");
    for (const CourseMarker& m : layout.markers)
      if (m.kind == PieceKind::CheckPoint && (m.x <= start->x || m.x >= finish->x))
        fault(m.line, m.kind, "must stand between the start and the finish");
  }
  // Markers apart from each other: two checkpoints on one spot, or one on the finish, is a
  // mistake in the description.
  for (std::size_t i = 0; i < layout.markers.size(); ++i) {
    const CourseMarker& a = layout.markers[i];
    if (a.kind == PieceKind::Place) continue;
    // Starting at i + 1 visits each pair once and reports it on the marker written later. Markers
    // exactly kMarkerSpacing apart pass.
    for (std::size_t j = i + 1; j < layout.markers.size(); ++j) {
      const CourseMarker& b = layout.markers[j];
      if (b.kind == PieceKind::Place || std::fabs(a.x - b.x) >= kMarkerSpacing) continue;
      fault(b.line, b.kind,
            std::string("overlaps the ") + PieceWord(a.kind) + " of line " + std::to_string(a.line) + " (closer than " +
                Short(kMarkerSpacing) + " m); put ground between them");
    }
  }
  // Gaps: the farthest a rider carries from the ground leading in, at the check speed, landing on
  // the far side's height, plus what the wheels bridge by themselves.
  for (const CourseGap& gap : layout.gaps) {
    const float width = gap.x1 - gap.x0;
    const float angle = gap.takeoffAngleDeg * kPi / 180.f;
    // From v * v = 2 * a * s: a run-up of 12 m gives sqrt(2 * 6 * 12) = 12 m/s. The cap of 20 m/s
    // takes over at about 33 m.
    const float speed = std::min(kJumpCheckSpeed, std::sqrt(2.f * kRunUpAcceleration * std::max(0.f, gap.runUp)));
    const float vx = speed * std::cos(angle), vy = speed * std::sin(angle);
    // The discriminant of the flight equation vy * t - g * t * t / 2 = rise. It is negative when
    // the top of the flight stays below the far side.
    const float disc = vy * vy - 2.f * kGravity * gap.rise;
    float reach = 0.f;
    // Takes the later of the two times at that height, when the rider is coming down. At 20 m/s
    // and 20 degrees onto level ground this gives about 26.2 m; from flat ground to an equal
    // height it gives 0, which leaves kBridgedGap alone.
    if (disc >= 0.f) reach = vx * (vy + std::sqrt(disc)) / kGravity;
    if (width > reach + kBridgedGap + 1e-3f) {  // a millimetre for the sum of piece lengths
      const PieceKind kind = PieceKind::Gap;
      if (disc < 0.f)
        fault(gap.line, kind,
              "its far side, " + Short(gap.rise) + " m up, cannot be reached from a " + Short(gap.takeoffAngleDeg) +
                  " degree take-off at " + Short(speed) + " m/s after a " + Short(gap.runUp) +
                  " m run-up; lower it, steepen the ramp or lengthen the run-up");
      else
        fault(gap.line, kind,
              Short(width) + " m cannot be jumped: from a " + Short(gap.takeoffAngleDeg) + " degree take-off at " +
                  Short(speed) + " m/s after a " + Short(gap.runUp) + " m run-up a rider clears at most " +
                  Short(reach + kBridgedGap) +
                  " m; shorten the gap, lengthen the run-up, steepen the ramp or lower the far side");
    }
  }
}

namespace {

// Advances the state and returns a number from 0 up to but not including 1. Keeping the top 24
// bits lets a float hold the value exactly, so it cannot round up to 1. Each result depends on the
// calls before it: adding, removing or reordering a call changes the dressing that follows.
float Unit(uint32_t& state) {
  state = SceneryHash(state + 0x9e3779b9u);
  return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
}

// The dressing's rows behind the back edge: the nearest first, its depth range and spacing factor.
struct DressRow {
  unsigned row;
  float z0, z1;   // metres behind the back edge
  float spacing;  // times the kit's spacing
};
// Spacing widens with depth: a kit spacing of 4 m makes an average step of 5 m in the near row and
// 20 m on the sea.
constexpr DressRow kRows[] = {
    {kRowNear, 1.f, 4.f, 1.25f}, {kRowMid, 6.f, 15.f, 1.7f}, {kRowFar, 18.f, 36.f, 2.5f}, {kRowSea, 55.f, 110.f, 5.f}};

}  // namespace

// Needs endX from LayOutCourse. It appends to the scenery already there, so a second call on the
// same layout would add the dressing twice.
void DressCourse(const CourseDescription& course, const SceneryKit& kit, CourseLayout& layout) {
  if (!course.dressing || kit.props.empty()) return;
  uint32_t seed = 2166136261u;
  // An FNV-1a hash of setting and name, so courses of the same name in two settings get different
  // seeds. The cast to unsigned char gives the same seed whether char is signed or not.
  for (char c : course.setting + "/" + course.name) seed = (seed ^ static_cast<unsigned char>(c)) * 16777619u;
  const float back = course.width / 2.f + kSceneryClearance;
  for (const DressRow& row : kRows) {
    if (row.row == kRowSea && kit.seaColour.empty()) continue;
    std::vector<const KitProp*> fits;
    // The list is weighted by repetition: a common prop goes in four times and a rare one once, so
    // with one of each the rare prop is drawn about one time in five.
    for (const KitProp& p : kit.props)
      if (p.rows & row.row)
        for (int k = p.rare ? 1 : 4; k > 0; --k) fits.push_back(&p);
    if (fits.empty()) continue;
    // Each row has its own random sequence, so a change to the props of one row leaves the other
    // rows as they were.
    uint32_t state = SceneryHash(seed ^ row.row);
    const float step = kit.spacing * row.spacing;
    // Runs from about 40 m before the first piece to 50 m past the end. The gap between props
    // varies from 0.6 to 1.4 steps, so a 10 m step gives 6 to 14 m. The step must be above 0 for
    // the loop to end.
    for (float x = -40.f + step * Unit(state); x < layout.endX + 50.f; x += step * (0.6f + 0.8f * Unit(state))) {
      const KitProp& prop =
          *fits[static_cast<std::size_t>(Unit(state) * static_cast<float>(fits.size())) % fits.size()];
      const float scale = 0.8f + 0.45f * Unit(state);
      // The scaled radius is added so that the prop's near edge, not its centre, keeps the row's
      // distance. With back = 2.5, radius 1, scale 1 and a draw of 0.5, the near row gives 2.5 + 1
      // + 1 + 1.5 = 6.
      const float z = back + row.z0 + prop.radius * scale + (row.z1 - row.z0) * Unit(state);
      layout.scenery.push_back({prop.name, std::round(x * 10.f) / 10.f, std::round(z * 10.f) / 10.f,
                                std::round(scale * 100.f) / 100.f, std::round(360.f * Unit(state)), 0});
    }
  }
  // A stable sort keeps described scenery ahead of dressing at the same x, so the order written to
  // the level is the same in every build.
  std::stable_sort(layout.scenery.begin(), layout.scenery.end(),
                   [](const SceneryPlacement& a, const SceneryPlacement& b) { return a.x < b.x; });
}

void CheckScenery(const CourseDescription& course, const CourseLayout& layout, const SceneryKit* kit,
                  std::vector<CourseFault>& faults) {
  const float edge = course.width / 2.f;
  for (const SceneryPlacement& s : layout.scenery) {
    const KitProp* prop = kit ? kit->FindProp(s.prop) : nullptr;
    auto fault = [&](const std::string& message) {
      // Dressing has no line of its own, so its message names the dressing instead of a piece.
      faults.push_back({s.line, s.line > 0 ? "scenery" : "", (s.line > 0 ? "" : "the dressing's ") + message});
    };
    if (!kit) {
      fault("prop '" + s.prop + "' needs the setting's kit, content/scenery/" + course.setting + ".kit");
      // Without a kit every placement would repeat this message, so the first one ends the check.
      // A course with no scenery passes without a kit.
      return;
    }
    if (!prop) {
      fault("prop '" + s.prop + "' is not in the " + kit->name + " kit; its props are listed in content/scenery/" +
            kit->name + ".kit");
      continue;
    }
    // The prop's footprint is its radius times its scale. On a course 4 m wide, a reach of 1 m
    // needs z of at least 2 + 0.5 + 1 = 3.5; below -3 the whole prop stands on the camera's side.
    // The millimetre of slack absorbs float rounding.
    const float reach = prop->radius * s.scale;
    const std::string where = " at x " + Short(s.x) + ", z " + Short(s.z);
    if (s.z + reach < -edge)
      fault("prop '" + s.prop + "'" + where +
            " stands between the camera path and the course; give it z= behind the course (more than " +
            Short(edge + reach + kSceneryClearance) + " m)");
    else if (s.z - reach < edge + kSceneryClearance - 1e-3f)
      fault("prop '" + s.prop + "'" + where + " stands in the ridden line; give it z= of at least " +
            Short(edge + reach + kSceneryClearance) + " m");
  }
}

namespace {

using engine::JsonLayout;
using engine::JsonWriter;

// A made level's numbers are rounded to the millimetre (Num): the solutions' replays depend on
// the exact floats the level file holds.
void WriteNumber(JsonWriter& w, float v) { w.Number(Num(v)); }

void WriteVec(JsonWriter& w, std::initializer_list<float> values) {
  w.StartArray(JsonLayout::Inline);
  for (float v : values) WriteNumber(w, v);
  w.EndArray();
}

// Called for both the renderer and the collider, so the ground seen and the ground ridden on have
// the same points.
void WriteProfile(JsonWriter& w, const CourseLayout& layout) {
  w.Key("profile");
  w.StartArray(JsonLayout::Rows);
  for (const auto& [x, y] : layout.profile) WriteVec(w, {x, y});
  w.EndArray();
}

void WriteGround(JsonWriter& w, const CourseDescription& course, const CourseLayout& layout) {
  w.StartObject();
  w.Key("name");
  w.String(CourseContract::kGround);
  w.Key("tag");
  w.String(CourseContract::kGround);
  w.Key("components");
  w.StartArray();

  w.StartObject(JsonLayout::Inline);
  w.Key("type");
  w.String("MeshRenderer");
  w.Key("fields");
  w.StartObject(JsonLayout::Inline);
  w.Key("shape");
  w.String("Profile");
  w.Key("profileDepth");
  WriteNumber(w, course.width);
  w.Key("profileBaseDepth");
  WriteNumber(w, course.width / 2.f);
  w.Key("color");
  w.String(course.groundColor);
  WriteProfile(w, layout);
  w.EndObject();
  w.EndObject();

  w.StartObject(JsonLayout::Inline);
  w.Key("type");
  w.String("MeshCollider");
  w.Key("fields");
  w.StartObject(JsonLayout::Inline);
  w.Key("profileDepth");
  WriteNumber(w, course.width);
  w.Key("material");
  w.StartObject(JsonLayout::Inline);
  w.Key("friction");
  w.Int(1);
  w.Key("frictionCombine");
  w.String("Multiply");
  w.EndObject();
  WriteProfile(w, layout);
  w.EndObject();
  w.EndObject();

  w.EndArray();
  w.EndObject();
}

// A child placed from a template: {"use": ..., "name": ..., "position": [...]} on one line.
void WritePlaced(JsonWriter& w, std::string_view use, std::string_view name, const CourseMarker& m) {
  w.StartObject(JsonLayout::Inline);
  w.Key("use");
  w.String(use);
  w.Key("name");
  w.String(name);
  w.Key("position");
  WriteVec(w, {m.x, m.y, 0.f});
  // Rotation is left out when it is 0. The angle goes in the third component, which turns the
  // object within the plane of the course.
  if (m.kind == PieceKind::Place && m.rotationDeg != 0.f) {
    w.Key("rotation");
    WriteVec(w, {0.f, 0.f, m.rotationDeg});
  }
  w.EndObject();
}

// The start is written out in full, while the others are copies of templates. Start and finish
// take their names from CourseContract, whatever name the marker holds.
void WriteMarker(JsonWriter& w, const CourseDescription& course, const CourseMarker& m) {
  switch (m.kind) {
    case PieceKind::Start:
      w.StartObject(JsonLayout::Inline);
      w.Key("name");
      w.String(CourseContract::kStartPosition);
      w.Key("position");
      WriteVec(w, {m.x, m.y, 0.f});
      w.Key("components");
      w.StartArray(JsonLayout::Inline);
      w.StartObject(JsonLayout::Inline);
      w.Key("type");
      w.String("StartController");
      w.EndObject();
      w.EndArray();
      w.EndObject();
      break;
    case PieceKind::CheckPoint:
      WritePlaced(w, course.checkPointTemplate, m.name, m);
      break;
    case PieceKind::Place:
      WritePlaced(w, m.templateName, m.name, m);
      break;
    case PieceKind::Finish:
      // The gate is a course object like the others: its template holds the trigger, the posts and
      // the banner.
      WritePlaced(w, course.finishTemplate, CourseContract::kFinishName, m);
      break;
    default:
      break;
  }
}

// {"name": NAME, "components": [{"type": TYPE, "fields": {...: then the caller's fields.
void StartComponentChild(JsonWriter& w, std::string_view name, std::string_view type) {
  w.StartObject(JsonLayout::Inline);
  w.Key("name");
  w.String(name);
  w.Key("components");
  w.StartArray(JsonLayout::Inline);
  w.StartObject(JsonLayout::Inline);
  w.Key("type");
  w.String(type);
  w.Key("fields");
  w.StartObject(JsonLayout::Inline);
}

// Closes, innermost first, the four levels StartComponentChild left open: fields, component,
// components array and child. The two must be called in pairs, with only fields written between
// them.
void EndComponentChild(JsonWriter& w) {
  w.EndObject();
  w.EndObject();
  w.EndArray();
  w.EndObject();
}

void WriteScenery(JsonWriter& w, const CourseDescription& course, const CourseLayout& layout, const SceneryKit& kit) {
  StartComponentChild(w, "Scenery", "Scenery");
  w.Key("kit");
  w.String(kit.name);
  w.Key("width");
  WriteNumber(w, course.width);
  w.Key("props");
  w.StartArray(JsonLayout::Rows);
  for (const SceneryPlacement& p : layout.scenery) {
    w.StartObject(JsonLayout::Inline);
    w.Key("prop");
    w.String(p.prop);
    w.Key("at");
    WriteVec(w, {p.x, p.z});
    // A scale of 1 and a turn of 0 are left out to keep the rows short, so whatever reads the
    // level must take those as the defaults.
    if (p.scale != 1.f) {
      w.Key("scale");
      WriteNumber(w, p.scale);
    }
    if (p.turnDeg != 0.f) {
      w.Key("turn");
      WriteNumber(w, p.turnDeg);
    }
    w.EndObject();
  }
  w.EndArray();
  EndComponentChild(w);
}

void WriteCameraSpline(JsonWriter& w, const CourseLayout& layout) {
  StartComponentChild(w, CourseContract::kCameraSpline, "SplinePath");
  w.Key("points");
  w.StartArray(JsonLayout::Rows);
  for (const auto& [x, y] : layout.cameraPath) WriteVec(w, {x, y, kCameraZ});
  w.EndArray();
  EndComponentChild(w);
}

}  // namespace

// The text holds no time or other changing value, which matters because the level file is compared
// with what its description makes. With a null kit no Scenery object is written, even if the
// layout has placements.
std::string WriteCourseTemplate(const CourseDescription& course, const CourseLayout& layout, const std::string& source,
                                const SceneryKit* kit) {
  JsonWriter w;
  w.StartObject();
  w.Key("template");
  w.StartObject();
  w.Key("name");
  w.String(course.name);
  w.Key("tag");
  w.String(CourseContract::kLevelTag);
  w.Key("children");
  w.StartArray();
  WriteGround(w, course, layout);
  for (const CourseMarker& m : layout.markers) WriteMarker(w, course, m);
  if (kit) WriteScenery(w, course, layout, *kit);
  WriteCameraSpline(w, layout);
  w.EndArray();
  w.EndObject();
  w.EndObject();
  // The first line is a comment, which standard JSON does not allow, so the file needs a reader
  // that accepts comments.
  return "// Made by `ridgerun build-courses` from " + source + ": change that file, not this one.\n" + w.Text() + "\n";
}

}  // namespace game
