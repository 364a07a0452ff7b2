#pragma once
// The vector text of synced properties: the three components x, y, z joined by single commas,
// no spaces or brackets, each in the 7-significant-digit form of FormatVectorComponent
// ("12.5,3.25,-0.75", "0,90,359.5", "1E-05,0,0").

#include <string>
#include <string_view>

#include "engine/core/Vector.h"

namespace game {

/// The vector text of `v`.
std::string VectorToText(engine::Vector3 v);

/// Reads a vector text: split at every ","; exactly three parts that each read as a float
/// (ParseVectorComponent: white space around a part is allowed) give the vector; anything else
/// gives the zero vector. Never fails.
engine::Vector3 TextToVector(std::string_view text);

}  // namespace game
