/*
 * Hands the audio clip library recipes for four engine loops, an idle and a throttle hum for each
 * of two vehicles. Register passes each name and its settings to RegisterHum, which wraps them in
 * a callback, so the synthesis runs when the library calls it and not here.
 */
#include "game/vehicle/VehicleSounds.h"

#include <string>

#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioSynth.h"

namespace game::VehicleSounds {
namespace {

// The callback outlives this call, so it captures its own string and a copy of the settings; a
// captured view or reference could dangle by then.
void RegisterHum(std::string_view name, const engine::AudioSynth::EngineHum& hum) {
  // Made when first played.
  engine::AudioClipLibrary::RegisterRecipe(
      std::string(name), [name = std::string(name), hum] { return engine::AudioSynth::MakeEngineHum(name, hum); });
}

}  // namespace

void Register() {
  // A single-cylinder bike: a thin, buzzing idle and a brighter note on the throttle.
  RegisterHum(kMotoIdle, {.firingHz = 26.f,
                          .harmonics = 10,
                          .brightness = 0.55f,
                          .roughness = 0.25f,
                          .seconds = 1.f,
                          .amplitude = 0.45f,
                          .seed = 11});
  // Twice the idle's firing rate, so an octave above it (26 to 52 Hz); the quad's pair keeps the
  // same ratio, 20 to 40 Hz.
  RegisterHum(kMotoThrottle, {.firingHz = 52.f,
                              .harmonics = 12,
                              .brightness = 0.7f,
                              .roughness = 0.15f,
                              .seconds = 1.f,
                              .amplitude = 0.5f,
                              .seed = 12});
  // The quad: lower, rougher and duller.
  RegisterHum(kQuadIdle, {.firingHz = 20.f,
                          .harmonics = 8,
                          .brightness = 0.5f,
                          .roughness = 0.35f,
                          .seconds = 1.f,
                          .amplitude = 0.5f,
                          .seed = 21});
  RegisterHum(kQuadThrottle, {.firingHz = 40.f,
                              .harmonics = 10,
                              .brightness = 0.6f,
                              .roughness = 0.25f,
                              .seconds = 1.f,
                              .amplitude = 0.5f,
                              .seed = 22});
}

}  // namespace game::VehicleSounds
