/*
 * Turns an edition's number into the texts derived from it, and a name back into its edition. One
 * table, indexed by the enumerator's value, serves the lookup, the parse and the list, so its
 * order must match GameName. The vehicle kind comes from the value's parity, not from the table.
 */
#include "game/flow/Edition.h"

#include <cctype>

namespace game {
namespace {

constexpr std::string_view kNames[kEditionCount] = {"BikeHills",  "QuadHills",  "BikeCoast", "QuadCoast",  "BikeHills2",
                                                    "QuadHills2", "BikeScrap",  "QuadScrap", "BikeScrap2", "QuadScrap2",
                                                    "BikeCoast2", "QuadCoast2", "BikeSnow",  "QuadSnow",   "BikeSnow2",
                                                    "QuadSnow2",  "BikeWorks",  "QuadWorks", "BikeRuins",  "QuadRuins"};

#ifndef RIDGERUN_BUILD_EDITION
// The setting is pasted after "GameName::", so it must be a bare enumerator name, not a number or
// a quoted string.
#define RIDGERUN_BUILD_EDITION QuadCoast
#endif

}  // namespace

GameName BuildEdition() { return GameName::RIDGERUN_BUILD_EDITION; }

std::string_view EditionName(GameName edition) {
  const int value = static_cast<int>(edition);
  // The range test guards the index: a value cast from -1 or 20 gives an empty view.
  return value >= 0 && value < kEditionCount ? kNames[value] : std::string_view();
}

std::optional<GameName> ParseEdition(std::string_view name) {
  for (int value = 0; value < kEditionCount; ++value)
    if (kNames[value] == name) return static_cast<GameName>(value);
  return std::nullopt;
}

std::string EditionList() {
  std::string list;
  for (std::string_view name : kNames) {
    if (!list.empty()) list += ", ";
    list += name;
  }
  return list;
}

std::string_view VehicleKindName(GameName edition) { return IsQuadEdition(edition) ? "quad" : "motorbike"; }

std::string SettingName(GameName edition) {
  std::string_view name = EditionName(edition);
  // The size test also covers the empty name of an out-of-range edition, since removing more
  // characters than a view holds is undefined.
  if (name.size() > 4) name.remove_prefix(4);  // "Bike" and "Quad" are both four letters
  std::string setting;
  for (char c : name) setting += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return setting;
}

}  // namespace game
