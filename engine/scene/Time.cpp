/*
 * Forwards the game's time queries and settings to the clock of the current scene, looked up on
 * each call, so results follow a scene switch at once. With no scene alive, reads and writes go to
 * a shared fallback clock.
 */
#include "engine/scene/Time.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

namespace engine::Time {
namespace {
Clock& C() {
  static Clock fallback;  // before any scene exists: zero times, scale 1
  Scene* s = Scene::Current();
  return s ? s->GetClock() : fallback;
}
}  // namespace

float DeltaTime() { return C().deltaTime; }
float UnscaledDeltaTime() { return C().unscaledDeltaTime; }
float FixedDeltaTime() { return C().fixedDeltaTime; }
double GameTime() { return C().gameTime; }
double UnscaledTime() { return C().unscaledTime; }
float TimeScale() { return C().timeScale; }
long long FrameCount() { return C().frame; }

void SetTimeScale(float scale) {
  // Written as a negated comparison so that NaN is refused too. Large values are capped below: 250
  // becomes 100.
  if (!(scale >= 0.f)) {
    Log::Warning("time", "time scale must be a number >= 0; kept " + std::to_string(C().timeScale));
    return;
  }
  C().timeScale = std::min(scale, 100.f);
}

void SetFixedDeltaTime(float seconds) {
  if (!(seconds > 0.f)) {
    Log::Warning("time", "physics step length must be > 0 seconds; kept " + std::to_string(C().fixedDeltaTime));
    return;
  }
  C().fixedDeltaTime = seconds;
}

}  // namespace engine::Time
