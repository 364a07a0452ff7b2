#pragma once
// What a course template has to offer the rest of the game, by name: the course builder writes
// these names, the content check insists on them, and the flow, the vehicle and the bot look
// them up. One place, so that a course and its readers cannot drift apart.

#include <string>
#include <string_view>

namespace game::CourseContract {

/// The level templates are this prefix and the level number: "Level1" ... "Level10".
inline constexpr std::string_view kLevelPrefix = "Level";
/// The tag of a course's root object; loading a level destroys every object with it.
inline constexpr std::string_view kLevelTag = "Level";
/// The object the vehicle starts at.
inline constexpr std::string_view kStartPosition = "StartPosition";
/// The object whose SplinePath the chase camera rides along.
inline constexpr std::string_view kCameraSpline = "CameraSpline";
/// The finish gate's object name.
inline constexpr std::string_view kFinishName = "Finish";
/// The tag of the finish gate's trigger: the vehicle's body touching it finishes the run.
inline constexpr std::string_view kFinishTag = "Finish";
/// The course object a checkpoint is made from unless a course names another.
inline constexpr std::string_view kCheckPointTemplate = "CheckPoint";
/// The course object the finish gate is made from unless a course names another.
inline constexpr std::string_view kFinishTemplate = "FinishGate";
/// The ground's object name and tag.
inline constexpr std::string_view kGround = "Ground";

/// "Level" + N, the template of level N.
inline std::string LevelTemplate(int level) { return std::string(kLevelPrefix) + std::to_string(level); }

}  // namespace game::CourseContract
