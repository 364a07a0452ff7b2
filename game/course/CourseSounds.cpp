#include "game/course/CourseSounds.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioSynth.h"

namespace game::CourseSounds {
namespace {

namespace Synth = engine::AudioSynth;

// Made when first played.
void Add(std::string_view name, std::function<std::shared_ptr<engine::AudioClip>()> recipe) {
  engine::AudioClipLibrary::RegisterRecipe(std::string(name), std::move(recipe));
}

Synth::Noise Burst(float seconds, float amplitude, float decay, float lowPassHz, uint32_t seed) {
  Synth::Noise n;
  n.seconds = seconds;
  n.amplitude = amplitude;
  n.decayPerSecond = decay;
  n.lowPassHz = lowPassHz;
  n.seed = seed;
  return n;
}

// A struck bell: a fundamental with its inharmonic partials (about 2, 2.4, 3 and 4.2 times up),
// the higher ones dying away faster, over a long release.
std::shared_ptr<engine::AudioClip> Bell(std::string_view name, float hz) {
  const std::array<float, 5> ratios{1.f, 2.f, 2.4f, 3.f, 4.2f};
  const std::array<float, 5> seconds{2.2f, 1.6f, 1.2f, 0.9f, 0.6f};
  const std::array<float, 5> gains{0.5f, 0.3f, 0.22f, 0.15f, 0.1f};
  std::array<std::shared_ptr<engine::AudioClip>, 5> partials;
  for (size_t i = 0; i < ratios.size(); ++i) {
    Synth::Tone t;
    t.frequencyHz = hz * ratios[i];
    t.seconds = seconds[i];
    t.amplitude = 1.f;
    t.attackSeconds = 0.002f;
    t.releaseSeconds = seconds[i] * 0.95f;
    partials[i] = Synth::MakeTone(std::string(name) + "_" + std::to_string(i), t);
  }
  return Synth::Mix(std::string(name), partials, gains);
}

// A knock on wood: a short dull thump of filtered noise under a quick falling tone.
std::shared_ptr<engine::AudioClip> Knock(std::string_view name, float hz, uint32_t seed) {
  Synth::Tone body;
  body.frequencyHz = hz;
  body.endFrequencyHz = hz * 0.6f;
  body.seconds = 0.12f;
  body.amplitude = 1.f;
  body.attackSeconds = 0.001f;
  body.releaseSeconds = 0.1f;
  const std::array<std::shared_ptr<engine::AudioClip>, 2> layers{
      Synth::MakeTone(std::string(name) + "_body", body),
      Synth::MakeNoise(std::string(name) + "_crack", Burst(0.15f, 1.f, 35.f, 1800.f, seed))};
  const std::array<float, 2> gains{0.5f, 0.45f};
  return Synth::Mix(std::string(name), layers, gains);
}

}  // namespace

void Register() {
  // The blast: a loud crack over a long low rumble.
  Add(kMineBlast, [] {
    const std::array<std::shared_ptr<engine::AudioClip>, 2> blast{
        Synth::MakeNoise("MineBlastCrack", Burst(0.25f, 1.f, 18.f, 4000.f, 21)),
        Synth::MakeNoise("MineBlastRumble", Burst(1.6f, 1.f, 2.5f, 300.f, 22))};
    const std::array<float, 2> blastGains{0.45f, 0.7f};
    return Synth::Mix(std::string(kMineBlast), blast, blastGains);
  });

  // Loops: steady noise for the flame, a quick blade hum for the fan, a low drone for the belt.
  Add(kFlameRoar, [] { return Synth::MakeNoise(std::string(kFlameRoar), Burst(2.f, 0.35f, 0.f, 700.f, 23)); });
  Synth::EngineHum whirr;
  whirr.firingHz = 90.f;
  whirr.harmonics = 4;
  whirr.brightness = 0.4f;
  whirr.roughness = 0.5f;
  whirr.amplitude = 0.25f;
  whirr.seed = 24;
  Add(kFanWhirr, [whirr] { return Synth::MakeEngineHum(std::string(kFanWhirr), whirr); });
  Synth::EngineHum rumble;
  rumble.firingHz = 24.f;
  rumble.harmonics = 6;
  rumble.brightness = 0.5f;
  rumble.roughness = 0.35f;
  rumble.amplitude = 0.2f;
  rumble.seed = 25;
  Add(kBeltRumble, [rumble] { return Synth::MakeEngineHum(std::string(kBeltRumble), rumble); });

  const std::array<float, 3> bellHz{392.f, 523.25f, 659.25f};
  for (size_t i = 0; i < 3; ++i) Add(kBell[i], [i, bellHz] { return Bell(kBell[i], bellHz[i]); });
  const std::array<float, 3> knockHz{180.f, 220.f, 150.f};
  for (size_t i = 0; i < 3; ++i)
    Add(kCrateKnock[i], [i, knockHz] { return Knock(kCrateKnock[i], knockHz[i], 31 + uint32_t(i)); });
}

}  // namespace game::CourseSounds
