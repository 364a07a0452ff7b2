#pragma once
// What follows from an edition's name: its text, the vehicle kind (by parity), the setting whose
// courses it rides, and the edition a build is (the RIDGERUN_EDITION build setting). The
// per-edition tables themselves (subtitles, advert and store identifiers, versions) are content:
// fields of the flow controller in the game scene.

#include <optional>
#include <string>
#include <string_view>

#include "game/flow/GameName.h"

namespace game {

/// Number of editions: values 0 to 19.
inline constexpr int kEditionCount = 20;

/// The edition this build is, from the RIDGERUN_EDITION build setting (QuadCoast by default).
GameName BuildEdition();

/// The enumerator's name ("QuadCoast"); "" for a value outside the enumeration.
std::string_view EditionName(GameName edition);
/// The edition of that exact name (case-sensitive); nullopt for any other text.
std::optional<GameName> ParseEdition(std::string_view name);
/// Every edition's name in value order, separated by ", ".
std::string EditionList();

/// "quad" for the quad-bike editions (odd values), "motorbike" for the others.
std::string_view VehicleKindName(GameName edition);

/// The setting both editions of a pair share, as a folder name: the name without its "Bike" or
/// "Quad", in lower case ("coast2" for QuadCoast2).
std::string SettingName(GameName edition);

}  // namespace game
