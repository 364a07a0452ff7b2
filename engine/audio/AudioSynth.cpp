/*
 * Computes mono float samples in memory and hands them to AudioClip::CreateFromFloat, keeping
 * nothing between calls. The generators first bring the rate and settings into range, with a
 * default in place of NaN or infinity, and turn seconds into a frame count. Tones and melodies
 * append note after note to one buffer. Noise and hum take two passes, since the peak must be
 * known before the samples can be scaled to the requested amplitude. Mix adds up the samples of
 * finished clips instead.
 */
#include "engine/audio/AudioSynth.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"

namespace engine::AudioSynth {
namespace {

constexpr double kTwoPi = 6.283185307179586;

int ClampRate(int rate) { return std::clamp(rate, 8000, 192000); }
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
// Rounds to the nearest frame but returns at least 1, so the shortest sound still has a sample. A
// fade of 0 s therefore also gives 1, which is why the callers subtract 1 from fade lengths: 0 s
// then means no fade.
int Frames(float seconds, int rate) {
  return std::max(1, static_cast<int>(std::lround(static_cast<double>(seconds) * rate)));
}

// Small deterministic generator (xorshift32); the standard engines differ between libraries.
class Random {
public:
  // A xorshift state of zero would stay zero for good, so seed 0 is replaced by a nonzero
  // constant.
  explicit Random(uint32_t seed) : m_state(seed ? seed : 0x9E3779B9u) {}
  /// Uniform in [-1, 1).
  float Next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    // The top 24 bits fit a float exactly: 0 maps to -1 and the largest value, 16777215, to just
    // under 1.
    return static_cast<float>(m_state >> 8) / 8388608.f - 1.f;
  }

private:
  uint32_t m_state;
};

// One period of a waveform at phase in [0, 1), peak 1.
float Wave(Waveform w, double phase) {
  switch (w) {
    case Waveform::Sine:
      return static_cast<float>(std::sin(kTwoPi * phase));
    case Waveform::Square:
      return phase < 0.5 ? 1.f : -1.f;
    case Waveform::Triangle:
      // Rises from -1 at phase 0 to 1 at phase 0.5 and falls back, so phase 0.25 gives 0. Unlike
      // the sine it does not begin at 0, so without a fade-in the note starts with a step.
      return static_cast<float>(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
    case Waveform::Sawtooth:
      return static_cast<float>(2.0 * phase - 1.0);
  }
  return 0.f;
}

// Linear fade-in over `attack` frames and fade-out over `release` frames.
float Envelope(int i, int frames, int attack, int release) {
  float g = 1.f;
  if (attack > 0 && i < attack) g = static_cast<float>(i) / static_cast<float>(attack);
  // Counted so that the last frame reaches exactly 0: with 100 frames and a release of 20, frame
  // 99 gets 0 and frame 89 gets 10/20 = 0.5. Where the fades overlap in a short note, the lower
  // gain wins.
  const int fromEnd = frames - 1 - i;
  if (release > 0 && fromEnd < release) g = std::min(g, static_cast<float>(fromEnd) / static_cast<float>(release));
  return g;
}

void AppendTone(std::vector<float>& out, const Tone& t, int rate) {
  const float seconds = Mathf::Clamp(Finite(t.seconds, 0.2f), 0.001f, 60.f);
  const double f0 = Mathf::Clamp(Finite(t.frequencyHz, 440.f), 20.f, 20000.f);
  const double f1 = t.endFrequencyHz > 0.f ? Mathf::Clamp(Finite(t.endFrequencyHz, 440.f), 20.f, 20000.f) : f0;
  const float amplitude = Mathf::Clamp01(Finite(t.amplitude, 0.5f));
  const int frames = Frames(seconds, rate);
  const int attack = std::min(frames, Frames(Mathf::Clamp(Finite(t.attackSeconds, 0.f), 0.f, seconds), rate) - 1);
  const int release = std::min(frames, Frames(Mathf::Clamp(Finite(t.releaseSeconds, 0.f), 0.f, seconds), rate) - 1);
  double phase = 0.0;
  out.reserve(out.size() + static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    out.push_back(amplitude * Envelope(i, frames, attack, release) * Wave(t.waveform, phase));
    // The phase is summed from the current frequency frame by frame, so a glide bends the pitch
    // without a jump in the wave. At 441 Hz and a rate of 44100 each frame adds 0.01, making a
    // period of 100 frames. Dropping the whole part keeps the phase in the [0, 1) that Wave
    // expects.
    const double f = f0 + (f1 - f0) * (static_cast<double>(i) / frames);
    phase += f / rate;
    phase -= std::floor(phase);
  }
}

}  // namespace

std::shared_ptr<AudioClip> MakeTone(std::string name, const Tone& tone, int sampleRateHz) {
  const int rate = ClampRate(sampleRateHz);
  std::vector<float> samples;
  AppendTone(samples, tone, rate);
  return AudioClip::CreateFromFloat(std::move(name), samples, 1, rate);
}

std::shared_ptr<AudioClip> MakeMelody(std::string name, std::span<const Tone> notes, int sampleRateHz) {
  const int rate = ClampRate(sampleRateHz);
  std::vector<float> samples;
  for (const Tone& note : notes) AppendTone(samples, note, rate);
  return AudioClip::CreateFromFloat(std::move(name), samples, 1, rate);
}

std::shared_ptr<AudioClip> MakeNoise(std::string name, const Noise& n, int sampleRateHz) {
  const int rate = ClampRate(sampleRateHz);
  const float seconds = Mathf::Clamp(Finite(n.seconds, 0.5f), 0.001f, 60.f);
  const float amplitude = Mathf::Clamp01(Finite(n.amplitude, 0.5f));
  // Negative rates become 0, so the noise can die away but not grow.
  const double decay = std::max(0.f, Finite(n.decayPerSecond, 0.f));
  const int frames = Frames(seconds, rate);
  const int attack = std::min(frames, Frames(Mathf::Clamp(Finite(n.attackSeconds, 0.f), 0.f, seconds), rate) - 1);
  // One-pole low-pass: y += a (x - y), with a from the cut-off; the gain that follows keeps the
  // darkened noise near the requested peak.
  const float cutoff = Mathf::Clamp(Finite(n.lowPassHz, 0.f), 0.f, rate * 0.45f);
  // A cut-off of 0 makes a equal 1, so y simply copies the input. At 900 Hz and a rate of 44100, a
  // is about 0.12: each frame moves y 12 percent of the way to the new value.
  const float a = cutoff > 0.f ? static_cast<float>(1.0 - std::exp(-kTwoPi * cutoff / rate)) : 1.f;
  Random random(n.seed);
  std::vector<float> samples(static_cast<size_t>(frames));
  float y = 0.f;
  float peak = 0.f;
  for (int i = 0; i < frames; ++i) {
    y += a * (random.Next() - y);
    samples[static_cast<size_t>(i)] = y;
    peak = std::max(peak, std::fabs(y));
  }
  // The peak is measured before the envelope, so attack and decay can only lower the level from
  // the requested amplitude. A peak of 0.25 with amplitude 0.5 gives a factor of 2; a peak of 0
  // gives 0 instead of a division by zero.
  const float norm = peak > 0.f ? amplitude / peak : 0.f;
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const float level = Envelope(i, frames, attack, 0) * static_cast<float>(std::exp(-decay * t));
    samples[static_cast<size_t>(i)] *= norm * level;
  }
  return AudioClip::CreateFromFloat(std::move(name), samples, 1, rate);
}

std::shared_ptr<AudioClip> MakeEngineHum(std::string name, const EngineHum& h, int sampleRateHz) {
  const int rate = ClampRate(sampleRateHz);
  const float seconds = Mathf::Clamp(Finite(h.seconds, 1.f), 0.05f, 60.f);
  const int frames = Frames(seconds, rate);
  // This is the wish, not the final pitch: 40.3 Hz over a 1 s loop is rounded to 40 whole cycles
  // and sounds at 40 Hz.
  const double firing = Mathf::Clamp(Finite(h.firingHz, 40.f), 10.f, 1000.f);
  // Whole firing cycles per loop, so that every harmonic ends where it began.
  const int cycles = std::max(1, static_cast<int>(std::lround(firing * frames / rate)));
  const int harmonics = std::clamp(h.harmonics, 1, 32);
  const float brightness = Mathf::Clamp01(Finite(h.brightness, 0.6f));
  const float roughness = Mathf::Clamp01(Finite(h.roughness, 0.15f));
  const float amplitude = Mathf::Clamp01(Finite(h.amplitude, 0.5f));
  Random random(h.seed);

  // Level of each firing cycle, varied a little and blended smoothly; the list wraps around.
  std::vector<float> cycleLevel(static_cast<size_t>(cycles));
  // With roughness 0.15 the levels lie between 0.925 and 1.075.
  for (float& g : cycleLevel) g = 1.f + roughness * 0.5f * random.Next();

  // Low-passed noise for the rasp, filtered around the loop twice so its start matches its end.
  std::vector<float> rasp(static_cast<size_t>(frames));
  const float a = static_cast<float>(1.0 - std::exp(-kTwoPi * std::min(4.0 * firing, rate * 0.45) / rate));
  std::vector<float> white(static_cast<size_t>(frames));
  for (float& w : white) w = random.Next();
  float y = 0.f;
  // Both passes must filter the same stored noise. The second starts from the y left at the end of
  // the first and overwrites its output, so the filter already carries the loop's end when frame 0
  // is written.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < frames; ++i) {
      y += a * (white[static_cast<size_t>(i)] - y);
      rasp[static_cast<size_t>(i)] = y;
    }

  std::vector<float> samples(static_cast<size_t>(frames));
  float peak = 0.f;
  for (int i = 0; i < frames; ++i) {
    const double cyclePos = static_cast<double>(cycles) * i / frames;  // firing cycles elapsed
    const int c = static_cast<int>(cyclePos) % cycles;
    // Eases from 0 at the start of a cycle through 0.5 at its middle towards 1 at its end, flat at
    // both ends, so the level has no corners. The last cycle blends towards cycle 0, which closes
    // the loop.
    const float blend = static_cast<float>(0.5 - 0.5 * std::cos(kTwoPi * 0.5 * (cyclePos - std::floor(cyclePos))));
    const float level =
        cycleLevel[static_cast<size_t>(c)] * (1.f - blend) + cycleLevel[static_cast<size_t>((c + 1) % cycles)] * blend;
    // The harmonics sin(k x) by the recurrence sin((k + 1) x) = 2 cos(x) sin(k x) - sin((k - 1) x):
    // two library calls a sample instead of one per harmonic (the clips are made at start-up).
    const double x = kTwoPi * (cyclePos - std::floor(cyclePos));
    const double twoCos = 2.0 * std::cos(x);
    double previous = 0.0, current = std::sin(x);
    double tone = 0.0;
    // With brightness 0.6 the harmonics weigh 1, 0.6, 0.36 and so on; brightness 0 leaves only the
    // fundamental.
    double weight = 1.0;
    for (int k = 1; k <= harmonics; ++k) {
      tone += weight * current;
      weight *= brightness;
      const double next = twoCos * current - previous;
      previous = current;
      current = next;
    }
    const float v = level * static_cast<float>(tone) + roughness * 2.f * rasp[static_cast<size_t>(i)];
    samples[static_cast<size_t>(i)] = v;
    peak = std::max(peak, std::fabs(v));
  }
  // One factor serves the whole loop and no envelope is applied, because a fade would be heard at
  // each repeat.
  const float norm = peak > 0.f ? amplitude / peak : 0.f;
  for (float& v : samples) v *= norm;
  return AudioClip::CreateFromFloat(std::move(name), samples, 1, rate);
}

std::shared_ptr<AudioClip> Mix(std::string name, std::span<const std::shared_ptr<AudioClip>> clips,
                               std::span<const float> gains) {
  if (clips.empty()) {
    Log::Error("audio", "mix '" + name + "' was given no clips");
    return nullptr;
  }
  int64_t frames = 0;
  for (const auto& clip : clips) {
    // The null test must come first: it also catches a null first clip before clips.front() is
    // dereferenced. All clips are checked before any sample is added.
    if (!clip || clip->Channels() != 1 || clip->SampleRateHz() != clips.front()->SampleRateHz()) {
      Log::Error("audio", "mix '" + name + "' needs mono clips of one sample rate");
      return nullptr;
    }
    frames = std::max(frames, clip->FrameCount());
  }
  std::vector<float> sum(static_cast<size_t>(frames), 0.f);
  for (size_t c = 0; c < clips.size(); ++c) {
    // A NaN or infinite gain counts as 1, like a missing one. Other values are used as given,
    // including negative ones and those above 1.
    const float gain = c < gains.size() ? Finite(gains[c], 1.f) : 1.f;
    const auto& samples = clips[c]->Samples();
    // A sample of 32767 counts as 1. The clips are mono, so equal indices are equal times, and a
    // clip shorter than the longest adds nothing after its end.
    for (size_t i = 0; i < samples.size(); ++i) sum[i] += gain * static_cast<float>(samples[i]) / 32767.f;
  }
  return AudioClip::CreateFromFloat(std::move(name), sum, 1, clips.front()->SampleRateHz());
}

}  // namespace engine::AudioSynth
