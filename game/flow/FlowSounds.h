#pragma once
// The flow's sounds, made in code: the button click (also the countdown tick), the "GO" beep,
// the crash, the finish jingle, the booster and the menu music loop. They are registered in the
// audio clip library under the names below, which the game scene's content uses.

#include <string_view>

namespace game::FlowSounds {

inline constexpr std::string_view kButtonClick = "ButtonClick";
inline constexpr std::string_view kCountDownGo = "CountDownGo";
inline constexpr std::string_view kCrash = "CrashHit";
inline constexpr std::string_view kWinJingle = "WinJingle";
inline constexpr std::string_view kBoost = "BoostWhoosh";
inline constexpr std::string_view kMenuMusic = "MenuMusic";

/// Makes the sounds and registers them (replacing clips of the same names). Call once at
/// start-up, before content that names them is loaded; calling again makes them afresh.
void Register();

/// Makes the music loop of `setting` ("hills", "coast2", ...: each setting has its own key, pace
/// and voice; a "2" setting plays its first setting's chords falling) and registers it as
/// kMenuMusic. An unknown or empty setting gets the hills' music.
void RegisterMusic(std::string_view setting);

}  // namespace game::FlowSounds
