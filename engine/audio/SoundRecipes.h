#pragma once
// Synthesised sounds written as content: a text list of recipes, one `sound` line each, that
// AudioSynth turns into clips. A recipe is one generator, or layers mixed with gains, or notes
// played one after another, so that every effect of the game is tuned in a text file without a
// rebuild. The format, in short ('#' starts a comment):
//
//   sound Click tone hz=1200 seconds=0.04 wave=square amplitude=0.25 attack=0.002 release=0.02
//   sound Crash noise seconds=0.9 amplitude=0.6 decay=5 lowpass=900 seed=11
//   sound Idle hum hz=26 harmonics=10 brightness=0.55 roughness=0.25 seconds=1 amplitude=0.45 seed=11
//   sound Blast mix                  # the layers below, summed with their gains
//     noise seconds=0.25 amplitude=1 decay=18 lowpass=4000 seed=21 gain=0.45
//     noise seconds=1.6 amplitude=1 decay=2.5 lowpass=300 seed=22 gain=0.7
//   sound Jingle melody              # the tones below, one after another
//     tone hz=523.25 seconds=0.15 wave=square amplitude=0.3
//   sound Music arpeggio chords=220/261.63/329.63/440,174.61/220/261.63/349.23 note=0.25
//         wave=triangle amplitude=0.3 repeat=2 falling=no rate=22050
//
// Keys: tone: hz, to (glide to Hz), seconds, wave (sine, square, triangle, sawtooth), amplitude,
// attack, release; noise: seconds, amplitude, decay (per second), lowpass (Hz), attack, seed;
// hum: hz, harmonics, brightness, roughness, seconds, amplitude, seed; any layer of a mix: gain;
// any sound: rate (sample rate, Hz). docs/sounds.md has the whole list.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSynth.h"

namespace engine {

struct SoundLayer {
  enum class Kind { Tone, Noise, Hum };
  Kind kind = Kind::Tone;
  AudioSynth::Tone tone;
  AudioSynth::Noise noise;
  AudioSynth::EngineHum hum;
  float gain = 1.f;
};

struct SoundRecipe {
  enum class Form { Mix, Sequence };  ///< layers summed (one layer: the generator alone), or played in turn
  std::string name;
  Form form = Form::Mix;
  std::vector<SoundLayer> layers;
  int rateHz = AudioSynth::kDefaultSampleRateHz;
  int line = 0;
};

/// One fault of a recipe list: its line (1-based; 0 for the file as a whole) and what to do.
struct SoundRecipeFault {
  int line = 0;
  std::string message;
};

/// Limits that keep the list a few pages of text and its clips short.
inline constexpr std::size_t kMaxRecipeBytes = 64 * 1024;
inline constexpr std::size_t kMaxRecipeLayers = 64;
inline constexpr float kMaxRecipeSeconds = 30.f;  ///< a whole recipe, its notes added up

/// Reads a recipe list. Every malformed line adds a fault; the recipes that read are kept.
std::vector<SoundRecipe> ReadSoundRecipes(const std::string& text, std::vector<SoundRecipeFault>& faults);

/// The clip a recipe makes, named as the recipe; deterministic (the same recipe, the same samples).
std::shared_ptr<AudioClip> MakeSoundClip(const SoundRecipe& recipe);

}  // namespace engine
