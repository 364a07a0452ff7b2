#pragma once
// The texts of the in-game read-outs: the run time (also used by the finish screen and the
// level buttons) and the straight-line distance to the finish.

#include <string>

#include "engine/core/Vector.h"

namespace game {

/// The run time `seconds` as "MM:SS:HH": rounded to the nearest millisecond (halves away from
/// zero), then the minutes within the hour (whole hours are dropped), the seconds and the
/// hundredths (milliseconds / 10, remainder discarded), each at least two digits. The float is
/// widened exactly to a double before rounding, so 59.9996f reads "01:00:00" and 59.996f
/// "00:59:99". A NaN or infinite time reads "00:00:00"; a negative time shows each non-zero
/// component with a minus sign (-1.5 s reads "00:-01:-50").
std::string TimeReadout(float seconds);

/// Whole metres between two world positions over the ground plane (heights ignored), the
/// nearest integer with halves to the even neighbour. Non-finite distances count as 0.
long long DistanceToFinishMetres(engine::Vector3 finish, engine::Vector3 player);

/// "Distance To Finish: " + DistanceToFinishMetres + "m".
std::string DistanceReadout(engine::Vector3 finish, engine::Vector3 player);

}  // namespace game
