#pragma once
// Turns a course description into the ground, markers and camera path of its level, checks that
// the course can be ridden, and writes the level template as content JSON.

#include <string>
#include <utility>
#include <vector>

#include "game/courses/CourseDescription.h"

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

/// The course laid out along x.
struct CourseLayout {
  std::vector<std::pair<float, float>> profile;  ///< ground line (x, y), x increasing
  std::vector<CourseMarker> markers;             ///< in the order written
  std::vector<CourseGap> gaps;
  std::vector<std::pair<float, float>> cameraPath;  ///< (x, y) of the camera path's points, at z = kCameraZ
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
inline constexpr float kCameraZ = -8.f;
inline constexpr float kCameraHeight = 2.6f;

/// Lays the pieces out along x.
CourseLayout LayOutCourse(const CourseDescription& course);

/// What makes a course rideable: one start on level ground, one finish after it with room to stop,
/// markers on solid ground and apart from each other, names unique, gaps that can be jumped, a
/// length within limits. Adds one fault per problem.
void CheckCourse(const CourseDescription& course, const CourseLayout& layout, std::vector<CourseFault>& faults);

/// The level template's content JSON: {"template": {...}} with Ground, StartPosition,
/// CameraSpline, the checkpoints and placed objects, and Finish. `source` names the description
/// in the header comment.
std::string WriteCourseTemplate(const CourseDescription& course, const CourseLayout& layout, const std::string& source);

}  // namespace game
