/*
 * Checks the sample data AudioSynth generates, without opening an audio device. AsSignal converts
 * a clip's 16-bit samples to floats, and Signal then measures their frequency, level and length
 * over windows given in seconds. Each test builds its own clips, so the tests share no state and
 * can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "LoopbackFixture.h"
#include "engine/audio/AudioSynth.h"

using namespace engine;
using audiotest::kRate;
using audiotest::Signal;

namespace {

// Dividing by 32767 maps full scale to 1, so peaks compare directly with the amplitude asked for.
// Each sample counts as one frame, so the clip must have one channel for the times to be right.
Signal AsSignal(const AudioClip& clip) {
  Signal s;
  for (int16_t v : clip.Samples()) s.samples.push_back(static_cast<float>(v) / 32767.f);
  return s;
}

TEST(AudioSynthTest, TonesHaveTheirFrequencyLengthAndPeak) {
  struct Case {
    AudioSynth::Waveform waveform;
    float hz;
  };
  for (const Case c : {Case{AudioSynth::Waveform::Sine, 440.f}, Case{AudioSynth::Waveform::Square, 1000.f},
                       Case{AudioSynth::Waveform::Triangle, 250.f}, Case{AudioSynth::Waveform::Sawtooth, 80.f}}) {
    SCOPED_TRACE(c.hz);
    auto clip = AudioSynth::MakeTone(
        "t", {.frequencyHz = c.hz, .seconds = 0.5f, .waveform = c.waveform, .amplitude = 0.8f}, kRate);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->FrameCount(), kRate / 2);
    const Signal s = AsSignal(*clip);
    // The window leaves out 50 ms at each end to keep clear of the fades. The tolerance is half a
    // percent, 2.2 Hz at 440 Hz.
    EXPECT_NEAR(s.FrequencyHz(0.05f, 0.45f), c.hz, c.hz * 0.005f);
    float peak = 0.f;
    for (float v : s.samples) peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.8f, 0.01f);
    EXPECT_EQ(s.samples.front(), 0.f) << "fades in from silence";
    EXPECT_EQ(s.samples.back(), 0.f) << "and out to it, so it does not click";
  }
}

TEST(AudioSynthTest, GlideAndMelodyChangeFrequencyOverTime) {
  auto glide = AudioSynth::MakeTone("boost", {.frequencyHz = 200.f, .seconds = 1.f, .endFrequencyHz = 600.f}, kRate);
  const Signal g = AsSignal(*glide);
  // The glide is linear: 200 + 400 * t gives 260 Hz at 0.15 s, the middle of this window, and 540
  // Hz at 0.85 s.
  EXPECT_NEAR(g.FrequencyHz(0.1f, 0.2f), 260.f, 5.f);
  EXPECT_NEAR(g.FrequencyHz(0.8f, 0.9f), 540.f, 5.f);

  const AudioSynth::Tone notes[] = {{.frequencyHz = 523.f, .seconds = 0.2f}, {.frequencyHz = 784.f, .seconds = 0.3f}};
  auto melody = AudioSynth::MakeMelody("win", notes, kRate);
  const Signal m = AsSignal(*melody);
  EXPECT_NEAR(m.Seconds(), 0.5f, 1e-3f);
  // Both windows stop 20 ms short of the joint between the notes at 0.2 s.
  EXPECT_NEAR(m.FrequencyHz(0.02f, 0.18f), 523.f, 3.f);
  EXPECT_NEAR(m.FrequencyHz(0.22f, 0.48f), 784.f, 3.f);
}

TEST(AudioSynthTest, EngineHumLoopsWithoutAJumpAtTheSeam) {
  // None of these rates fits a whole number of cycles into 0.37 s; 40 Hz gives 14.8.
  for (const float firingHz : {27.f, 40.f, 63.3f}) {
    SCOPED_TRACE(firingHz);
    auto hum = AudioSynth::MakeEngineHum("idle", {.firingHz = firingHz, .seconds = 0.37f}, kRate);
    ASSERT_NE(hum, nullptr);
    const auto& v = hum->Samples();
    // The largest step between neighbours inside the clip bounds the step across the seam.
    int maxStep = 0;
    for (size_t i = 1; i < v.size(); ++i) maxStep = std::max(maxStep, std::abs(v[i] - v[i - 1]));
    EXPECT_LE(std::abs(v.front() - v.back()), maxStep);
    // Silence would pass the seam check with steps of 0, so the hum must also be audible.
    EXPECT_GT(AsSignal(*hum).Rms(0.f, 0.37f), 0.05f);
  }
}

TEST(AudioSynthTest, NoiseDiesAwayAndIsTheSameForTheSameSeed) {
  const AudioSynth::Noise crash{
      .seconds = 1.f, .amplitude = 0.9f, .decayPerSecond = 5.f, .lowPassHz = 800.f, .seed = 3};
  auto a = AudioSynth::MakeNoise("crash", crash, kRate);
  auto b = AudioSynth::MakeNoise("crash", crash, kRate);
  auto other = AudioSynth::MakeNoise("crash", {.seconds = 1.f, .decayPerSecond = 5.f, .seed = 4}, kRate);
  EXPECT_EQ(a->Samples(), b->Samples());
  EXPECT_NE(a->Samples(), other->Samples());
  const Signal s = AsSignal(*a);
  // e^-5 over one second: the last tenth is far quieter than the first.
  EXPECT_LT(s.Rms(0.9f, 1.f), 0.05f * s.Rms(0.f, 0.1f));
}

TEST(AudioSynthTest, MixLayersClipsAndRefusesMismatchedOnes) {
  auto low = AudioSynth::MakeTone("low", {.frequencyHz = 100.f, .seconds = 0.2f, .amplitude = 0.4f}, kRate);
  auto high = AudioSynth::MakeTone("high", {.frequencyHz = 1000.f, .seconds = 0.4f, .amplitude = 0.4f}, kRate);
  const std::shared_ptr<AudioClip> both[] = {low, high};
  const float gains[] = {1.f, 0.5f};
  auto mix = AudioSynth::Mix("thump", both, gains);
  ASSERT_NE(mix, nullptr);
  // The mix is as long as its longest clip, here 0.4 s.
  EXPECT_EQ(mix->FrameCount(), high->FrameCount());
  // Frame 1234 lies about 26 ms in, where both clips still sound.
  const size_t i = 1234;
  EXPECT_NEAR(mix->Samples()[i], low->Samples()[i] + 0.5f * high->Samples()[i], 1.f);

  auto otherRate = AudioSynth::MakeTone("other", {}, 22050);
  const std::shared_ptr<AudioClip> mismatched[] = {low, otherRate};
  EXPECT_EQ(AudioSynth::Mix("bad", mismatched), nullptr);
  EXPECT_EQ(AudioSynth::Mix("empty", {}), nullptr);
}

}  // namespace
