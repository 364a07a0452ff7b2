#pragma once
// Renders the engine's audio through OpenAL's loopback mixer and measures what came out.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSynth.h"
#include "engine/scene/Scene.h"

namespace audiotest {

inline constexpr int kRate = 48000;

/// The left channel of a stretch of rendered output, with the measurements the tests need.
struct Signal {
  std::vector<float> samples;

  float Seconds() const { return static_cast<float>(samples.size()) / kRate; }
  /// Root mean square over [from, to) seconds.
  float Rms(float from, float to) const {
    const size_t a = static_cast<size_t>(from * kRate);
    const size_t b = std::min(samples.size(), static_cast<size_t>(to * kRate));
    double sum = 0.0;
    for (size_t i = a; i < b; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return b > a ? static_cast<float>(std::sqrt(sum / static_cast<double>(b - a))) : 0.f;
  }
  /// Frequency of a steady tone over [from, to) seconds, from upward zero crossings.
  float FrequencyHz(float from, float to) const {
    const size_t a = static_cast<size_t>(from * kRate);
    const size_t b = std::min(samples.size(), static_cast<size_t>(to * kRate));
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = a + 1; i < b; ++i) {
      if (samples[i - 1] < 0.f && samples[i] >= 0.f) {
        // Interpolate where the crossing lies between the two samples.
        const double at = static_cast<double>(i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);
        if (first < 0.0) first = at;
        last = at;
        ++crossings;
      }
    }
    return crossings > 1 ? static_cast<float>((crossings - 1) * kRate / (last - first)) : 0.f;
  }
};

/// A loopback output, a scene, and a source on an object, for each test.
class LoopbackTest : public ::testing::Test {
protected:
  void SetUp() override {
    engine::AudioListener::SetVolume(1.f);
    ASSERT_TRUE(engine::AudioDevice::OpenLoopback(kRate));
  }
  void TearDown() override {
    engine::AudioDevice::Close();
    engine::AudioListener::SetVolume(1.f);
  }

  /// A source that does not play by itself.
  engine::AudioSource& MakeSource(const char* name = "Speaker") {
    auto& source = scene.CreateObject(name).AddComponent<engine::AudioSource>();
    source.SetPlayOnAwake(false);
    return source;
  }

  /// Mixes the next `seconds` of output.
  static Signal Render(float seconds) {
    std::vector<float> stereo(2 * static_cast<size_t>(seconds * kRate));
    EXPECT_TRUE(engine::AudioDevice::Render(stereo));
    Signal s;
    s.samples.reserve(stereo.size() / 2);
    for (size_t i = 0; i < stereo.size(); i += 2) s.samples.push_back(stereo[i]);
    return s;
  }

  static std::shared_ptr<engine::AudioClip> Sine(float hz, float seconds) {
    return engine::AudioSynth::MakeTone("sine", {.frequencyHz = hz, .seconds = seconds, .amplitude = 0.5f}, kRate);
  }

  engine::Scene scene;
};

}  // namespace audiotest
