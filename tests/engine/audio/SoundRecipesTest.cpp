/*
 * Feeds short recipe texts to the reader and checks either the clips and layers that come out or
 * the faults it reports. Read is for texts that must be free of faults and hands back the recipes,
 * while Faults is for wrong ones and turns what was reported into text to search. Clips made from
 * recipes are compared sample by sample with the synth called directly, so both sides must use the
 * same settings, seeds and sample rates.
 */
#include "engine/audio/SoundRecipes.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace engine;

namespace {

// Drops the recipes and gives one "LINE: message" per fault, so a test can look for the line
// number and the wording in one search. A text without faults gives an empty string.
std::string Faults(const std::string& text) {
  std::vector<SoundRecipeFault> faults;
  ReadSoundRecipes(text, faults);
  std::string all;
  for (const SoundRecipeFault& f : faults) all += std::to_string(f.line) + ": " + f.message + "\n";
  return all;
}

std::vector<SoundRecipe> Read(const std::string& text) {
  std::vector<SoundRecipeFault> faults;
  std::vector<SoundRecipe> recipes = ReadSoundRecipes(text, faults);
  // The message reads the text a second time, but only when the check fails.
  EXPECT_TRUE(faults.empty()) << Faults(text);
  return recipes;
}

}  // namespace

// A recipe is the generator call written down: the same settings give the same samples.
TEST(SoundRecipes, ARecipeMakesWhatTheSynthMakesFromTheSameSettings) {
  const auto recipes = Read(
      "sound Beep tone hz=880 to=440 seconds=0.1 wave=square amplitude=0.4 attack=0.002 release=0.03\n"
      "sound Boom mix rate=22050   # two layers\n"
      "  noise seconds=0.3 amplitude=1 decay=10 lowpass=500 seed=4 gain=0.6\n"
      "  hum hz=30 harmonics=4 seconds=0.2 seed=9 gain=0.5\n");
  ASSERT_EQ(recipes.size(), 2u);
  // `hz` and `to` are the start and end of a glide, here from 880 down to 440 Hz.
  AudioSynth::Tone tone{.frequencyHz = 880.f,
                        .seconds = 0.1f,
                        .waveform = AudioSynth::Waveform::Square,
                        .amplitude = 0.4f,
                        .attackSeconds = 0.002f,
                        .releaseSeconds = 0.03f,
                        .endFrequencyHz = 440.f};
  // Neither side names a sample rate, so a recipe without `rate=` has to fall back to the synth's
  // own default. The clip names differ on purpose of no consequence: only samples are compared.
  EXPECT_EQ(MakeSoundClip(recipes[0])->Samples(), AudioSynth::MakeTone("x", tone)->Samples());

  AudioSynth::Noise noise{.seconds = 0.3f, .amplitude = 1.f, .decayPerSecond = 10.f, .lowPassHz = 500.f, .seed = 4};
  AudioSynth::EngineHum hum{.firingHz = 30.f, .harmonics = 4, .seconds = 0.2f, .seed = 9};
  // The `rate=` on the mix line holds for the layers under it, so each layer is made at 22050 Hz
  // before mixing.
  const std::array<std::shared_ptr<AudioClip>, 2> layers{AudioSynth::MakeNoise("n", noise, 22050),
                                                         AudioSynth::MakeEngineHum("h", hum, 22050)};
  // In the order of the layers: the noise at 0.6, the hum at 0.5.
  const std::array<float, 2> gains{0.6f, 0.5f};
  const auto boom = MakeSoundClip(recipes[1]);
  EXPECT_EQ(boom->SampleRateHz(), 22050);
  EXPECT_EQ(boom->Samples(), AudioSynth::Mix("m", layers, gains)->Samples());
}

TEST(SoundRecipes, AnArpeggioPlaysEachChordInTurnEitherWay) {
  const auto recipes = Read(
      "sound Up arpeggio chords=220/330,440/550 note=0.1 repeat=2\n"
      "sound Down arpeggio chords=220/330,440/550 note=0.1 repeat=1 falling=yes\n");
  ASSERT_EQ(recipes.size(), 2u);
  std::vector<float> up, down;
  for (const SoundLayer& l : recipes[0].layers) up.push_back(l.tone.frequencyHz);
  for (const SoundLayer& l : recipes[1].layers) down.push_back(l.tone.frequencyHz);
  // `repeat=2` plays a chord twice before moving on to the next, rather than running through the
  // whole list twice.
  EXPECT_EQ(up, (std::vector<float>{220, 330, 220, 330, 440, 550, 440, 550}));
  // `falling` turns round the notes within each chord; the chords themselves keep their order.
  EXPECT_EQ(down, (std::vector<float>{330, 220, 550, 440}));
  // Eight notes of 0.1 s one after another make 0.8 s.
  EXPECT_NEAR(MakeSoundClip(recipes[0])->LengthSeconds(), 0.8f, 0.01f);
}

TEST(SoundRecipes, EachFaultNamesTheLineAndWhatToDo) {
  // Each text is paired with a part of the message it must cause. In the case of the 40 s melody,
  // a single layer of 20 s is within the limit of 30 s, as sound A shows, and only the sum of both
  // tones, played in turn, exceeds it.
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"sound A tone hz=5\n", "1: sound: hz='5' must be a number from 20 to 20000"},
      {"sound A tone pitch=300\n", "'pitch' is not a key of this layer; it takes amplitude, attack"},
      {"sound A tone wave=buzz\n", "wave='buzz' is not sine, square, triangle or sawtooth"},
      {"sound A bleep\n", "'bleep' is not a kind of sound"},
      {"sound A tone\nsound A noise\n", "2: sound: the sound 'A' is already made on line 1"},
      {"tone hz=300\n", "a layer belongs to a 'sound NAME mix'"},
      {"sound A mix\n", "1: sound A: has no layers under it"},
      {"sound A melody\n  noise seconds=1\n", "a melody's layers are tones"},
      {"sound A mix\n  tone hz=300 seconds\n", "'seconds' is not KEY=VALUE"},
      {"sound A arpeggio note=0.1\n", "an arpeggio needs chords="},
      {"sound A noise seconds=20\nsound B melody\n  tone seconds=20\n  tone seconds=20\n",
       "lasts 40.0 s; at most 30 s"},
      {"sound A tone rate=100\n", "rate= takes a sample rate of 8000 to 96000 Hz"},
  };
  for (const auto& c : cases) EXPECT_NE(Faults(c.text).find(c.says), std::string::npos) << c.text << Faults(c.text);
  // One byte over the limit. The text is a single comment, so its size is the only thing that can
  // be reported.
  EXPECT_NE(Faults(std::string(kMaxRecipeBytes + 1, '#')).find("a recipe list may be at most"), std::string::npos);
}
