#pragma once
// A sound held in memory: 16-bit samples, mono or stereo, at its own sample rate. Clips are
// immutable once made and shared by pointer (`std::shared_ptr<AudioClip>` is the reflected field
// type for sound fields in content). They come from WAV files (LoadWav) or from code
// (Create, CreateFromFloat, and the generators in AudioSynth.h).

#include <cstdint>
#include <filesystem>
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

  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& Name() const { return m_name; }
  /// 1 (mono) or 2 (stereo).
  int Channels() const { return m_channels; }
  int SampleRateHz() const { return m_sampleRateHz; }
  /// Sample frames (one value per channel each).
  int64_t FrameCount() const { return static_cast<int64_t>(m_samples.size()) / m_channels; }
  /// Duration at pitch 1, in seconds.
  float LengthSeconds() const { return static_cast<float>(FrameCount()) / static_cast<float>(m_sampleRateHz); }
  /// Interleaved samples, channels x frames values.
  const std::vector<int16_t>& Samples() const { return m_samples; }
  /// Process-unique id; the audio device keys its uploaded copy of the clip by it.
  uint64_t Id() const { return m_id; }

private:
  AudioClip(std::string name, std::vector<int16_t> samples, int channels, int sampleRateHz);
  static AudioClipResult FromWav(std::span<const uint8_t> bytes, const std::string& shownName, std::string clipName);

  std::string m_name;
  std::vector<int16_t> m_samples;
  int m_channels;
  int m_sampleRateHz;
  uint64_t m_id;
};

}  // namespace engine
