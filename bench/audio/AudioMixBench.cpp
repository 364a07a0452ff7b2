// How fast the engine's audio path mixes a busy moment of the game (two engine loops, music and a
// stream of overlapping one-shots) through OpenAL's loopback output, against real-time playback,
// and what starting a one-shot costs.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSynth.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "support/Bench.h"

namespace {

constexpr int kRate = 44100;
constexpr int kBlockFrames = 735;  // one 60 Hz frame of audio
constexpr int kBlocks = 60 * 20;   // 20 s of game time
// The fastest round is the one reported, which keeps interruptions by other programs out of the
// figures.
constexpr int kRounds = 5;

using WallClock = std::chrono::steady_clock;

}  // namespace

namespace {

// Renders the same 1200 blocks in each round as fast as the machine allows, with no waiting for
// real time, then compares the fastest round with the 20 s of sound it made.
int RunBench(const std::vector<std::string>& /*args*/) {
  using namespace engine;
  Log::SetStderr(false);
  if (!AudioDevice::OpenLoopback(kRate)) {
    std::printf("loopback output unavailable\n");
    return 1;
  }
  Scene scene;
  auto idle = AudioSynth::MakeEngineHum("idle", {.firingHz = 30.f});
  auto throttle = AudioSynth::MakeEngineHum("throttle", {.firingHz = 55.f, .brightness = 0.75f});
  auto music =
      AudioSynth::MakeMelody("music", std::vector<AudioSynth::Tone>(16, {.frequencyHz = 330.f, .seconds = 0.25f}));
  auto click = AudioSynth::MakeTone("click", {.frequencyHz = 1200.f, .seconds = 0.03f});
  auto crash = AudioSynth::MakeNoise("crash", {.seconds = 0.8f, .decayPerSecond = 6.f, .lowPassHz = 900.f});

  auto loopOn = [&](const char* name, const std::shared_ptr<AudioClip>& clip) -> AudioSource& {
    auto& s = scene.CreateObject(name).AddComponent<AudioSource>();
    s.SetClip(clip);
    s.SetLoop(true);
    s.Play();
    return s;
  };
  AudioSource& idleSource = loopOn("Idle", idle);
  AudioSource& throttleSource = loopOn("Throttle", throttle);
  loopOn("Music", music);
  // This source has no clip of its own; each PlayOneShot call brings one. A crash lasts 0.8 s, or
  // 48 blocks, so the clicks that follow it every five blocks overlap it.
  auto& sfx = scene.CreateObject("SFX").AddComponent<AudioSource>();

  // Two floats for each sample frame, left and right: 1470 in all.
  std::vector<float> block(2 * kBlockFrames);
  double energy = 0.0;
  double bestMixSeconds = 1e30;
  double bestShotNs = 1e30;
  for (int r = 0; r < kRounds; ++r) {
    double shotNs = 0.0;
    int shots = 0;
    const auto t0 = WallClock::now();
    for (int b = 0; b < kBlocks; ++b) {
      // Every frame the vehicle changes its engine pitch; every fifth frame something clicks or crashes.
      throttleSource.SetPitch(1.f + 0.5f * static_cast<float>(b % 60) / 60.f);
      // The idle loop is muted for every second 60 blocks but never stopped, so it must still be
      // playing at the end.
      idleSource.SetVolume(b % 120 < 60 ? 0.2f : 0.f);
      if (b % 5 == 0) {
        const auto s0 = WallClock::now();
        // 240 shots a round: 24 crashes and 216 clicks.
        sfx.PlayOneShot(b % 50 == 0 ? crash : click);
        shotNs += std::chrono::duration<double, std::nano>(WallClock::now() - s0).count();
        ++shots;
      }
      AudioDevice::Render(block);
      // Squares cannot cancel out, so the sum stays at zero only if every sampled value was zero.
      energy += static_cast<double>(block[0]) * block[0];
    }
    // This time covers the pitch, volume and one-shot calls as well as the rendering.
    const double seconds = std::chrono::duration<double>(WallClock::now() - t0).count();
    bestMixSeconds = std::min(bestMixSeconds, seconds);
    // Block 0 always starts a shot, so the divisor is never zero. The best shot time may come from
    // another round than the best mix time.
    bestShotNs = std::min(bestShotNs, shotNs / shots);
  }
  // A silent mix could be cheaper to render and would give a flattering speed, so it counts as a
  // failure.
  if (energy == 0.0 || !idleSource.IsPlaying()) {
    std::printf("the mix was silent: nothing measured\n");
    return 1;
  }
  // 1200 * 735 / 44100 = 20 s; a best round of 0.1 s would give a speed of 200 and 83.3 us a
  // block.
  const double audioSeconds = static_cast<double>(kBlocks) * kBlockFrames / kRate;
  const double speed = audioSeconds / bestMixSeconds;
  std::printf("figure loopback_mix_speed = %.1f x real time\n", speed);
  std::printf("figure mix_cost_per_frame = %.1f us\n", 1e6 * bestMixSeconds / kBlocks);
  std::printf("figure play_one_shot = %.0f ns\n", bestShotNs);
  std::printf("ratio loopback_mix_speed = %.1f vs real-time playback\n", speed);
  AudioDevice::Close();
  return 0;
}

}  // namespace

bench::Program bench::Define() { return {.run = RunBench}; }
