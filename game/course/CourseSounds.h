#pragma once
// The names of the course objects' sounds (their recipes are in content/sounds/Sounds.recipes):
// the mine's blast, the flame jet's roar, the fan's
// whirr, the belt's rumble, three strokes of a bell and three knocks of a wooden crate, which the
// course object templates' audio sources and sound lists name.

#include <string_view>

namespace game::CourseSounds {

inline constexpr std::string_view kMineBlast = "MineBlast";
inline constexpr std::string_view kFlameRoar = "FlameRoar";
inline constexpr std::string_view kFanWhirr = "FanWhirr";
inline constexpr std::string_view kBeltRumble = "BeltRumble";
inline constexpr std::string_view kBell[3] = {"BellLow", "BellMid", "BellHigh"};
inline constexpr std::string_view kCrateKnock[3] = {"CrateKnock1", "CrateKnock2", "CrateKnock3"};

}  // namespace game::CourseSounds
