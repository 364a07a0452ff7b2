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

// Eight bars of a calm arpeggio over A minor, F, C and G: a loop of 8 s at 120 beats a minute.
std::vector<Synth::Tone> MusicNotes() {
  const std::array<std::array<float, 4>, 4> chords{{
      {220.00f, 261.63f, 329.63f, 440.00f},  // A minor
      {174.61f, 220.00f, 261.63f, 349.23f},  // F
      {130.81f, 196.00f, 261.63f, 329.63f},  // C
      {196.00f, 246.94f, 293.66f, 392.00f},  // G
  }};
  std::vector<Synth::Tone> notes;
  for (const auto& chord : chords)
    for (int repeat = 0; repeat < 2; ++repeat)
      for (float hz : chord) notes.push_back(Note(hz, 0.25f, Synth::Waveform::Triangle, 0.3f));
  return notes;
}

}  // namespace

void Register() {
  using engine::AudioClipLibrary;
  Synth::Tone click = Note(1200.f, 0.04f, Synth::Waveform::Square, 0.25f);
  click.attackSeconds = 0.002f;
  click.releaseSeconds = 0.02f;
  AudioClipLibrary::Register(std::string(kButtonClick), Synth::MakeTone(std::string(kButtonClick), click));

  AudioClipLibrary::Register(
      std::string(kCountDownGo),
      Synth::MakeTone(std::string(kCountDownGo), Note(1760.f, 0.45f, Synth::Waveform::Square, 0.3f)));

  Synth::Noise crash;
  crash.seconds = 0.9f;
  crash.amplitude = 0.6f;
  crash.decayPerSecond = 5.f;
  crash.lowPassHz = 900.f;
  crash.seed = 11;
  AudioClipLibrary::Register(std::string(kCrash), Synth::MakeNoise(std::string(kCrash), crash));

  const std::array<Synth::Tone, 4> jingle{
      Note(523.25f, 0.15f, Synth::Waveform::Square, 0.3f), Note(659.25f, 0.15f, Synth::Waveform::Square, 0.3f),
      Note(783.99f, 0.15f, Synth::Waveform::Square, 0.3f), Note(1046.5f, 0.5f, Synth::Waveform::Square, 0.3f)};
  AudioClipLibrary::Register(std::string(kWinJingle), Synth::MakeMelody(std::string(kWinJingle), jingle));

  Synth::Tone boost = Note(300.f, 0.6f, Synth::Waveform::Sawtooth, 0.35f);
  boost.endFrequencyHz = 1400.f;
  AudioClipLibrary::Register(std::string(kBoost), Synth::MakeTone(std::string(kBoost), boost));

  const std::vector<Synth::Tone> music = MusicNotes();
  AudioClipLibrary::Register(std::string(kMenuMusic), Synth::MakeMelody(std::string(kMenuMusic), music, 22050));
}

}  // namespace game::FlowSounds
