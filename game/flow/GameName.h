#pragma once
// The editions of the game: ten settings, each as a motorbike edition (even value) and a
// quad-bike edition (odd value, the next one). A build is one edition.

#include "engine/scene/FieldTypes.h"

namespace game {

enum class GameName : int {
  BikeHills = 0,
  QuadHills = 1,
  BikeCoast = 2,
  QuadCoast = 3,
  BikeHills2 = 4,
  QuadHills2 = 5,
  BikeScrap = 6,
  QuadScrap = 7,
  BikeScrap2 = 8,
  QuadScrap2 = 9,
  BikeCoast2 = 10,
  QuadCoast2 = 11,
  BikeSnow = 12,
  QuadSnow = 13,
  BikeSnow2 = 14,
  QuadSnow2 = 15,
  BikeWorks = 16,
  QuadWorks = 17,
  BikeRuins = 18,
  QuadRuins = 19,
};

/// True for the quad-bike editions: the lowest bit of the value is set.
constexpr bool IsQuadEdition(GameName name) { return (static_cast<int>(name) & 1) != 0; }

/// The vehicle template of an edition: "Quad" for the quad-bike editions, else "Moto".
constexpr const char* VehicleTemplateFor(GameName name) { return IsQuadEdition(name) ? "Quad" : "Moto"; }

}  // namespace game

RIDGERUN_ENUM_NAMES(game::GameName, {"BikeHills", game::GameName::BikeHills}, {"QuadHills", game::GameName::QuadHills},
                    {"BikeCoast", game::GameName::BikeCoast}, {"QuadCoast", game::GameName::QuadCoast},
                    {"BikeHills2", game::GameName::BikeHills2}, {"QuadHills2", game::GameName::QuadHills2},
                    {"BikeScrap", game::GameName::BikeScrap}, {"QuadScrap", game::GameName::QuadScrap},
                    {"BikeScrap2", game::GameName::BikeScrap2}, {"QuadScrap2", game::GameName::QuadScrap2},
                    {"BikeCoast2", game::GameName::BikeCoast2}, {"QuadCoast2", game::GameName::QuadCoast2},
                    {"BikeSnow", game::GameName::BikeSnow}, {"QuadSnow", game::GameName::QuadSnow},
                    {"BikeSnow2", game::GameName::BikeSnow2}, {"QuadSnow2", game::GameName::QuadSnow2},
                    {"BikeWorks", game::GameName::BikeWorks}, {"QuadWorks", game::GameName::QuadWorks},
                    {"BikeRuins", game::GameName::BikeRuins}, {"QuadRuins", game::GameName::QuadRuins})
