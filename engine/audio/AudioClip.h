#pragma once
// A sound held in memory: 16-bit samples, mono or stereo, at its own sample rate. Clips are
// immutable once made and shared by pointer (`std::shared_ptr<AudioClip>` is the reflected field
// type for sound fields in content). They come from WAV files (LoadWav) or from code
// (Create, CreateFromFloat, and the generators in AudioSynth.h). A clip made by Later is made
// by its recipe when it is first used (played, or its samples or length read).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip;

/// A clip, or why none could be made. Test with `if (result)`.
struct [[nodiscard]] AudioClipResult {
  std::shared_ptr<AudioClip> clip;  ///< null on failure
  std::string error;                ///< one line naming the file and the fix; empty on success

  explicit operator bool() const { return clip != nullptr; }
};

class AudioClip {
public:
  /// Asset kind for reflected fields and the content loader.
  static constexpr std::string_view kAssetKind = "AudioClip";

  /// Wraps interleaved 16-bit samples. `channels` is 1 or 2 and `sampleRateHz` 1 to 384000; other
  /// values are a programming error: logged, and null is returned.
  static std::shared_ptr<AudioClip> Create(std::string name, std::vector<int16_t> samples, int channels,
                                           int sampleRateHz);
  /// Same from floats in [-1, 1] (values outside are clipped; NaN becomes 0).
  static std::shared_ptr<AudioClip> CreateFromFloat(std::string name, std::span<const float> samples, int channels,
                                                    int sampleRateHz);
  /// Reads a WAV file (see WavReader.h for the formats). The clip is named after the file's stem.
  static AudioClipResult LoadWav(const std::filesystem::path& path);
  /// Decodes WAV bytes already in memory; `name` is used for the clip and in the error text.
  static AudioClipResult DecodeWav(std::span<const uint8_t> bytes, std::string name);
  /// A clip that `recipe` makes when it is first used: a synthesised sound costs nothing until
  /// it is played. A recipe that gives no clip leaves it silent (one frame of silence).
  static std::shared_ptr<AudioClip> Later(std::string name, std::function<std::shared_ptr<AudioClip>()> recipe);

  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& Name() const { return m_name; }
  /// 1 (mono) or 2 (stereo).
  int Channels() const {
    Make();
    return m_channels;
  }
  int SampleRateHz() const {
    Make();
    return m_sampleRateHz;
  }
  /// Sample frames (one value per channel each).
  int64_t FrameCount() const {
    Make();
    return static_cast<int64_t>(m_samples.size()) / m_channels;
  }
  /// Duration at pitch 1, in seconds.
  float LengthSeconds() const {
    Make();
    return static_cast<float>(FrameCount()) / static_cast<float>(m_sampleRateHz);
  }
  /// Interleaved samples, channels x frames values.
  const std::vector<int16_t>& Samples() const {
    Make();
    return m_samples;
  }
  /// Whether the samples exist yet (a clip from Later before its first use has none).
  bool IsMade() const { return !m_recipe; }
  /// Process-unique id; the audio device keys its uploaded copy of the clip by it.
  uint64_t Id() const { return m_id; }

private:
  AudioClip(std::string name, std::vector<int16_t> samples, int channels, int sampleRateHz);
  static AudioClipResult FromWav(std::span<const uint8_t> bytes, const std::string& shownName, std::string clipName);
  // Runs the recipe of a clip from Later, once.
  void Make() const {
    if (m_recipe) MakeNow();
  }
  void MakeNow() const;

  std::string m_name;
  mutable std::vector<int16_t> m_samples;
  mutable int m_channels;
  mutable int m_sampleRateHz;
  uint64_t m_id;
  mutable std::function<std::shared_ptr<AudioClip>()> m_recipe;
};

}  // namespace engine
