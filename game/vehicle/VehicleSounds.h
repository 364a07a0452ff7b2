#pragma once
// The names of the vehicles' engine loops: an idle drone and a throttle drone for the motorbike
// and for the quad bike (lower and rougher), made from their recipes in
// content/sounds/Sounds.recipes. The vehicle templates' audio sources name them; the throttle
// source's pitch is then raised with the rear wheel's spin.

#include <string_view>

namespace game::VehicleSounds {

inline constexpr std::string_view kMotoIdle = "MotoIdle";
inline constexpr std::string_view kMotoThrottle = "MotoThrottle";
inline constexpr std::string_view kQuadIdle = "QuadIdle";
inline constexpr std::string_view kQuadThrottle = "QuadThrottle";

}  // namespace game::VehicleSounds
