#pragma once
// The course objects' sounds, made in code: the mine's blast, the flame jet's roar, the fan's
// whirr, the belt's rumble, three strokes of a bell and three knocks of a wooden crate. They are
// registered in the audio clip library under the names below, which the course object templates'
// audio sources and sound lists name.

#include <string_view>

namespace game::CourseSounds {

inline constexpr std::string_view kMineBlast = "MineBlast";
inline constexpr std::string_view kFlameRoar = "FlameRoar";
inline constexpr std::string_view kFanWhirr = "FanWhirr";
inline constexpr std::string_view kBeltRumble = "BeltRumble";
inline constexpr std::string_view kBell[3] = {"BellLow", "BellMid", "BellHigh"};
inline constexpr std::string_view kCrateKnock[3] = {"CrateKnock1", "CrateKnock2", "CrateKnock3"};

/// Makes the sounds and registers them (replacing clips of the same names). Call once at
/// start-up, before content that names them is loaded; calling again makes them afresh.
void Register();

}  // namespace game::CourseSounds
