#pragma once
// Turns a course description into the ground, markers and camera path of its level, checks that
// the course can be ridden, and writes the level template as content JSON.

#include <string>
#include <utility>
#include <vector>

#include "game/courses/CourseDescription.h"
#include "game/courses/SceneryKit.h"

namespace game {

/// Where a marker or placed object stands, worked out from the pieces before it.
struct CourseMarker {
  PieceKind kind = PieceKind::Start;  ///< Start, CheckPoint, Place or Finish
  int line = 0;
  std::string name;
  std::string templateName;  ///< Place: the template copied
  float x = 0.f, y = 0.f;    ///< metres; y is the ground's height there plus any dy
  float rotationDeg = 0.f;
};

/// A pit in the ground: [x0, x1] along the course, from the piece on `line`.
struct CourseGap {
  float x0 = 0.f, x1 = 0.f;
  int line = 0;
  float takeoffAngleDeg = 0.f;  ///< slope of the ground leading into the gap
  float rise = 0.f;             ///< far side's height above the near side
  float runUp = 0.f;            ///< metres of ground since the last start, checkpoint or landing
};

/// A prop of the setting's kit behind the course: from a `scenery` line (`line` > 0) or placed by
/// the course builder's dressing (`line` 0).
struct SceneryPlacement {
  std::string prop;
  float x = 0.f, z = 0.f;  ///< metres; z across the course, the camera on its negative side
  float scale = 1.f;
  float turnDeg = 0.f;
  int line = 0;
};

/// The course laid out along x.
struct CourseLayout {
  std::vector<std::pair<float, float>> profile;  ///< ground line (x, y), x increasing
  std::vector<CourseMarker> markers;             ///< in the order written
  std::vector<CourseGap> gaps;
  std::vector<std::pair<float, float>> cameraPath;  ///< (x, y) of the camera path's points, at z = kCameraZ
  std::vector<SceneryPlacement> scenery;            ///< the `scenery` lines, then the dressing, by x
  float endX = 0.f;                                 ///< where the ground ends

  /// Height of the ground line at x (clamped to its ends).
  float GroundAt(float x) const;
};

/// The speed assumed when checking that a gap can be jumped, m/s: a little under the vehicles'
/// top speed, so that a course never asks for a perfect run-up; less after a short run-up, at
/// kRunUpAcceleration from standstill (a restart at a checkpoint starts from standstill).
inline constexpr float kJumpCheckSpeed = 20.f;
inline constexpr float kRunUpAcceleration = 6.f;  ///< m/s², a little under 0 to 10 m/s in 1.3 s
/// A gap this wide or less is bridged by the wheels alone, even from flat ground, metres.
inline constexpr float kBridgedGap = 3.5f;
/// The camera path's distance in front of the course (toward -z) and height above the ground.
/// With the main camera's 35 degree field of view and the chase camera's lag at speed (about
/// 8.8 m behind the vehicle at 22 m/s), this shows the course about 1.7 s ahead at top speed with
/// the vehicle still about 115 px long on a 1280x720 screen; high enough that the ground where a
/// jump lands stays in view (bench_view measures both).
inline constexpr float kCameraZ = -8.f;
inline constexpr float kCameraHeight = 3.5f;

/// Lays the pieces out along x.
CourseLayout LayOutCourse(const CourseDescription& course);

/// What makes a course rideable: one start on level ground, one finish after it with room to stop,
/// markers on solid ground and apart from each other, names unique, gaps that can be jumped, a
/// length within limits. Adds one fault per problem.
void CheckCourse(const CourseDescription& course, const CourseLayout& layout, std::vector<CourseFault>& faults);

/// Props keep this far behind the ground's back edge, metres: no part of one stands over the
/// ridden line, and none between the camera (on the course's front side) and the course.
inline constexpr float kSceneryClearance = 0.5f;

/// Adds the automatic dressing to `layout.scenery`: rows of the kit's props behind the course
/// (near, mid and far, and on the sea where the kit has one), chosen and spaced from a hash of the
/// course's name, so that a course is dressed the same way every build. Nothing when the
/// description says `dressing off`.
void DressCourse(const CourseDescription& course, const SceneryKit& kit, CourseLayout& layout);

/// The scenery's faults: a prop the kit lacks, or one whose footprint reaches the ground's back
/// edge (over the ridden line, or in front of the course, between it and the camera path).
void CheckScenery(const CourseDescription& course, const CourseLayout& layout, const SceneryKit* kit,
                  std::vector<CourseFault>& faults);

/// The level template's content JSON: {"template": {...}} with Ground, StartPosition,
/// CameraSpline, the checkpoints and placed objects, and Finish; with a kit, the Scenery object
/// that builds the ground's body, the backdrop and the props. `source` names the description in
/// the header comment.
std::string WriteCourseTemplate(const CourseDescription& course, const CourseLayout& layout, const std::string& source,
                                const SceneryKit* kit = nullptr);

}  // namespace game
