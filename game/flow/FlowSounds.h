#pragma once
// The names of the flow's sounds: the button click (also the countdown tick), the "GO" beep, the
// crash, the finish jingle, the booster and the menu music loop. Their recipes are content
// (content/sounds/Sounds.recipes, made by game/content/GameSounds); the game scene's content
// plays them by these names.

#include <string_view>

namespace game::FlowSounds {

inline constexpr std::string_view kButtonClick = "ButtonClick";
inline constexpr std::string_view kCountDownGo = "CountDownGo";
inline constexpr std::string_view kCrash = "CrashHit";
inline constexpr std::string_view kWinJingle = "WinJingle";
inline constexpr std::string_view kBoost = "BoostWhoosh";
inline constexpr std::string_view kMenuMusic = "MenuMusic";

}  // namespace game::FlowSounds
