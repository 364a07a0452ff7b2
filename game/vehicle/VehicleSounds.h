#pragma once
// The vehicles' engine loops, made in code: an idle drone and a throttle drone for the motorbike
// and for the quad bike (lower and rougher). They are registered in the audio clip library under
// the names below, which the vehicle templates' audio sources name; the throttle source's pitch
// is then raised with the rear wheel's spin.

#include <string_view>

namespace game::VehicleSounds {

inline constexpr std::string_view kMotoIdle = "MotoIdle";
inline constexpr std::string_view kMotoThrottle = "MotoThrottle";
inline constexpr std::string_view kQuadIdle = "QuadIdle";
inline constexpr std::string_view kQuadThrottle = "QuadThrottle";

/// Makes the four loops and registers them (replacing clips of the same names). Call once at
/// start-up, before vehicle templates are loaded; calling again makes them afresh.
void Register();

}  // namespace game::VehicleSounds
