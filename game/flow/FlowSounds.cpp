#include "game/flow/FlowSounds.h"

#include <array>
#include <string>
#include <vector>

#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioSynth.h"

namespace game::FlowSounds {
namespace {

namespace Synth = engine::AudioSynth;

Synth::Tone Note(float hz, float seconds, Synth::Waveform wave, float amplitude) {
  Synth::Tone t;
  t.frequencyHz = hz;
  t.seconds = seconds;
  t.waveform = wave;
  t.amplitude = amplitude;
  t.attackSeconds = 0.01f;
  t.releaseSeconds = seconds * 0.3f;
  return t;
}

// A setting's music: four chords, each arpeggiated twice, in the setting's own key, pace and
// voice. The loop is 32 notes long.
struct MusicStyle {
  std::string_view setting;
  std::array<std::array<float, 4>, 4> chords;  // Hz, low to high
  float noteSeconds;
  Synth::Waveform wave;
  float amplitude;
  bool falling;  // arpeggios run high to low
};

constexpr MusicStyle kMusic[] = {
    // A calm arpeggio over A minor, F, C and G at 120 beats a minute: the hills, and the default.
    {"hills",
     {{{220.00f, 261.63f, 329.63f, 440.00f},
       {174.61f, 220.00f, 261.63f, 349.23f},
       {130.81f, 196.00f, 261.63f, 329.63f},
       {196.00f, 246.94f, 293.66f, 392.00f}}},
     0.25f,
     Synth::Waveform::Triangle,
     0.3f,
     false},
    // Bright C, G, A minor, F by the sea.
    {"coast",
     {{{261.63f, 329.63f, 392.00f, 523.25f},
       {196.00f, 246.94f, 293.66f, 392.00f},
       {220.00f, 261.63f, 329.63f, 440.00f},
       {174.61f, 220.00f, 261.63f, 349.23f}}},
     0.22f,
     Synth::Waveform::Triangle,
     0.28f,
     false},
    // A driving E minor, C, D, B minor in square waves for the scrapyard.
    {"scrap",
     {{{164.81f, 196.00f, 246.94f, 329.63f},
       {130.81f, 164.81f, 196.00f, 261.63f},
       {146.83f, 185.00f, 220.00f, 293.66f},
       {123.47f, 146.83f, 185.00f, 246.94f}}},
     0.18f,
     Synth::Waveform::Square,
     0.18f,
     false},
    // Slow, soft D, B minor, G, A over the snow.
    {"snow",
     {{{293.66f, 369.99f, 440.00f, 587.33f},
       {246.94f, 293.66f, 369.99f, 493.88f},
       {196.00f, 246.94f, 293.66f, 392.00f},
       {220.00f, 277.18f, 329.63f, 440.00f}}},
     0.32f,
     Synth::Waveform::Sine,
     0.35f,
     false},
    // G, F, C, G on a low sawtooth for the building site.
    {"works",
     {{{196.00f, 246.94f, 293.66f, 392.00f},
       {174.61f, 220.00f, 261.63f, 349.23f},
       {130.81f, 164.81f, 196.00f, 261.63f},
       {196.00f, 246.94f, 293.66f, 392.00f}}},
     0.2f,
     Synth::Waveform::Sawtooth,
     0.15f,
     false},
    // D minor, B flat, G minor, A falling slowly through the ruins.
    {"ruins",
     {{{293.66f, 349.23f, 440.00f, 587.33f},
       {233.08f, 293.66f, 349.23f, 466.16f},
       {196.00f, 233.08f, 293.66f, 392.00f},
       {220.00f, 277.18f, 329.63f, 440.00f}}},
     0.3f,
     Synth::Waveform::Triangle,
     0.3f,
     true},
};

// The "2" settings share the look of their first setting; their music is its chords falling.
std::vector<Synth::Tone> MusicNotes(std::string_view setting) {
  bool second = false;
  if (!setting.empty() && setting.back() == '2') {
    setting.remove_suffix(1);
    second = true;
  }
  const MusicStyle* style = &kMusic[0];
  for (const MusicStyle& m : kMusic)
    if (m.setting == setting) style = &m;
  const bool falling = style->falling != second;
  std::vector<Synth::Tone> notes;
  for (const auto& chord : style->chords)
    for (int repeat = 0; repeat < 2; ++repeat)
      for (int i = 0; i < 4; ++i)
        notes.push_back(Note(chord[falling ? 3 - i : i], style->noteSeconds, style->wave, style->amplitude));
  return notes;
}

}  // namespace

void Register() {
  using engine::AudioClipLibrary;
  Synth::Tone click = Note(1200.f, 0.04f, Synth::Waveform::Square, 0.25f);
  click.attackSeconds = 0.002f;
  click.releaseSeconds = 0.02f;
  // Each is made when first played.
  AudioClipLibrary::RegisterRecipe(std::string(kButtonClick),
                                   [click] { return Synth::MakeTone(std::string(kButtonClick), click); });

  AudioClipLibrary::RegisterRecipe(std::string(kCountDownGo), [] {
    return Synth::MakeTone(std::string(kCountDownGo), Note(1760.f, 0.45f, Synth::Waveform::Square, 0.3f));
  });

  Synth::Noise crash;
  crash.seconds = 0.9f;
  crash.amplitude = 0.6f;
  crash.decayPerSecond = 5.f;
  crash.lowPassHz = 900.f;
  crash.seed = 11;
  AudioClipLibrary::RegisterRecipe(std::string(kCrash),
                                   [crash] { return Synth::MakeNoise(std::string(kCrash), crash); });

  const std::array<Synth::Tone, 4> jingle{
      Note(523.25f, 0.15f, Synth::Waveform::Square, 0.3f), Note(659.25f, 0.15f, Synth::Waveform::Square, 0.3f),
      Note(783.99f, 0.15f, Synth::Waveform::Square, 0.3f), Note(1046.5f, 0.5f, Synth::Waveform::Square, 0.3f)};
  AudioClipLibrary::RegisterRecipe(std::string(kWinJingle),
                                   [jingle] { return Synth::MakeMelody(std::string(kWinJingle), jingle); });

  Synth::Tone boost = Note(300.f, 0.6f, Synth::Waveform::Sawtooth, 0.35f);
  boost.endFrequencyHz = 1400.f;
  AudioClipLibrary::RegisterRecipe(std::string(kBoost),
                                   [boost] { return Synth::MakeTone(std::string(kBoost), boost); });

  RegisterMusic("");
}

void RegisterMusic(std::string_view setting) {
  engine::AudioClipLibrary::RegisterRecipe(std::string(kMenuMusic), [setting = std::string(setting)] {
    return Synth::MakeMelody(std::string(kMenuMusic), MusicNotes(setting), 22050);
  });
}

}  // namespace game::FlowSounds
