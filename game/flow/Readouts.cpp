#include "game/flow/Readouts.h"

#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/NumberText.h"

namespace game {

std::string TimeReadout(float seconds) {
  const double t = static_cast<double>(seconds);
  if (!std::isfinite(t)) return "00:00:00";
  // Whole milliseconds, then only the part within the hour: fmod of an integer-valued double
  // is exact, so even times far beyond an int's range keep their minutes and seconds.
  const double withinHourMs = std::fmod(std::round(t * 1000.0), 3600000.0);
  const long long ms = static_cast<long long>(withinHourMs);
  const long long minutes = ms / 60000;
  const long long secs = (ms / 1000) % 60;
  const long long hundredths = (ms % 1000) / 10;
  return engine::FormatPadded(minutes, 2) + ":" + engine::FormatPadded(secs, 2) + ":" +
         engine::FormatPadded(hundredths, 2);
}

long long DistanceToFinishMetres(engine::Vector3 finish, engine::Vector3 player) {
  finish.y = 0.f;
  player.y = 0.f;
  const float metres = engine::Vector3::Distance(finish, player);
  if (!std::isfinite(metres)) return 0;
  // Within a float's range an integer-valued double converts exactly; 1e18 is past any course.
  return static_cast<long long>(std::fmin(engine::Mathf::RoundHalfEven(metres), 1e18));
}

std::string DistanceReadout(engine::Vector3 finish, engine::Vector3 player) {
  return "Distance To Finish: " + std::to_string(DistanceToFinishMetres(finish, player)) + "m";
}

}  // namespace game
