#pragma once
// The names of the vehicles' sounds, made from their recipes in content/sounds/Sounds.recipes.
// The vehicle templates' audio sources name the engine loops: an idle drone and a throttle drone
// for the motorbike and for the quad bike (lower and rougher). The rest the vehicle's sound
// (VehicleAudio) plays itself: per engine family (the throttle loop's name without "Throttle")
// a harsher high loop and the dying engine, and for every vehicle the tyres, the landing thump
// and the crash's impacts.

#include <string_view>

namespace game::VehicleSounds {

inline constexpr std::string_view kMotoIdle = "MotoIdle";
inline constexpr std::string_view kMotoThrottle = "MotoThrottle";
inline constexpr std::string_view kQuadIdle = "QuadIdle";
inline constexpr std::string_view kQuadThrottle = "QuadThrottle";
/// The families of the engine loops above.
inline constexpr std::string_view kFamilies[] = {"Moto", "Quad"};
/// Family + suffix: the high loop and the dying engine.
inline constexpr std::string_view kHighSuffix = "High";
inline constexpr std::string_view kDieSuffix = "Die";

inline constexpr std::string_view kTyreRoll = "TyreRoll";
inline constexpr std::string_view kTyreSkid = "TyreSkid";
inline constexpr std::string_view kLandThump = "LandThump";
inline constexpr std::string_view kRiderHit = "ImpactRider";
inline constexpr std::string_view kVehicleHit = "ImpactVehicle";

}  // namespace game::VehicleSounds
