#pragma once
// Sound made in code, so the game needs no audio files for its effects: tones and melodies
// (button clicks, countdown beeps, the finish jingle, rising boost tones), noise bursts (crashes,
// impacts) and a loopable engine hum (idle and throttle loops, whose pitch the vehicle then
// varies on its audio source). Every generator is deterministic: the same settings give the same
// samples. Results are mono clips at `sampleRateHz` (default 44100 Hz); settings out of range
// are clipped to the limits given beside each field.
//
//   auto click = AudioSynth::MakeTone("click", {.frequencyHz = 1200.f, .seconds = 0.03f});
//   auto idle = AudioSynth::MakeEngineHum("idle", {.firingHz = 30.f});
//   auto crash = AudioSynth::MakeNoise("crash", {.seconds = 0.8f, .decayPerSecond = 6.f, .lowPassHz = 900.f});

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/audio/AudioClip.h"

namespace engine::AudioSynth {

inline constexpr int kDefaultSampleRateHz = 44100;

enum class Waveform { Sine, Square, Triangle, Sawtooth };

/// One note. The frequency glides linearly from `frequencyHz` to `endFrequencyHz` when that is
/// above 0.
struct Tone {
  float frequencyHz = 440.f;  ///< 20 to 20000 Hz
  float seconds = 0.2f;       ///< 0.001 to 60 s
  Waveform waveform = Waveform::Sine;
  float amplitude = 0.5f;        ///< peak, 0 to 1
  float attackSeconds = 0.005f;  ///< linear fade-in, within the note
  float releaseSeconds = 0.02f;  ///< linear fade-out at the end, within the note
  float endFrequencyHz = 0.f;    ///< 0: no glide
};

/// Random noise, optionally darkened and dying away.
struct Noise {
  float seconds = 0.5f;          ///< 0.001 to 60 s
  float amplitude = 0.5f;        ///< peak of the envelope, 0 to 1
  float decayPerSecond = 0.f;    ///< exponential decay rate: the level falls by e every 1/rate s; 0 steady
  float lowPassHz = 0.f;         ///< one-pole low-pass cut-off; 0 leaves the noise white
  float attackSeconds = 0.002f;  ///< linear fade-in
  uint32_t seed = 1;
};

/// A combustion-engine drone built from a firing frequency and its harmonics, with a little
/// cycle-to-cycle roughness and filtered noise. The clip loops without a click: its frequency is
/// nudged so that a whole number of firing cycles fits its length.
struct EngineHum {
  float firingHz = 40.f;    ///< fundamental, 10 to 1000 Hz
  int harmonics = 8;        ///< 1 to 32
  float brightness = 0.6f;  ///< harmonic n has amplitude brightness^(n-1); 0 to 1
  float roughness = 0.15f;  ///< cycle-to-cycle level variation and noise share, 0 to 1
  float seconds = 1.f;      ///< loop length, 0.05 to 60 s
  float amplitude = 0.5f;   ///< peak, 0 to 1
  uint32_t seed = 7;
};

std::shared_ptr<AudioClip> MakeTone(std::string name, const Tone& tone, int sampleRateHz = kDefaultSampleRateHz);
/// Notes one after another, each with its own envelope (a jingle or a count-in).
std::shared_ptr<AudioClip> MakeMelody(std::string name, std::span<const Tone> notes,
                                      int sampleRateHz = kDefaultSampleRateHz);
std::shared_ptr<AudioClip> MakeNoise(std::string name, const Noise& noise, int sampleRateHz = kDefaultSampleRateHz);
std::shared_ptr<AudioClip> MakeEngineHum(std::string name, const EngineHum& hum,
                                         int sampleRateHz = kDefaultSampleRateHz);
/// Layers mono clips of one sample rate, each scaled by its gain (missing gains are 1), as long as
/// the longest; the sum is clipped to [-1, 1]. Null when the list is empty, a clip is null,
/// stereo, or of another rate (logged).
std::shared_ptr<AudioClip> Mix(std::string name, std::span<const std::shared_ptr<AudioClip>> clips,
                               std::span<const float> gains = {});

}  // namespace engine::AudioSynth
