#pragma once
// The process's one audio output, shared by every scene (the output outlives scene changes, and
// the master volume belongs to the whole program). It is opened in one of three ways:
//
//  - OpenSystem: the platform's output device through OpenAL. With no sound card there is none:
//    the engine then runs silent, says so in one log line, and every audio call stays harmless.
//  - OpenLoopback: nothing reaches a speaker; Render mixes the next samples into a buffer on
//    request, deterministically and faster than real time. For tests and offline checks.
//  - OpenSilent: no mixing at all (headless runs that want no audio thread).
//
// Nothing needs to be opened by hand: the first sound played opens the system device. Opening
// again closes the previous output first; sources that were playing fall silent and report not
// playing. Main thread only.
//
// Sources play unpositioned (a "2D" mix): no distance attenuation or panning, stereo clips as they
// are, mono clips centred.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace engine {

class AudioClip;

enum class AudioOutput {
  Closed,    ///< nothing opened yet; the first sound opens the system device
  System,    ///< a real output device
  Loopback,  ///< rendered on request with AudioDevice::Render
  Silent,    ///< no output: none was found, or OpenSilent was asked for
};

/// What a sound is, for the player's volume settings: music or an effect (everything else).
enum class AudioChannel : uint8_t { Effects, Music, Count };

class AudioDevice {
public:
  /// The volume (0..1, default 1) of every sound of `channel`, on top of its source's volume and
  /// under the master volume (AudioListener); sounds already playing change at once.
  static void SetChannelVolume(AudioChannel channel, float volume);
  static float ChannelVolume(AudioChannel channel);

  /// Opens the output device named `deviceName` (empty: the system's default). Returns true when
  /// a device opened; otherwise logs one line and the engine runs silent (AudioOutput::Silent).
  static bool OpenSystem(std::string_view deviceName = {});
  /// Opens an offline mixer at `sampleRateHz` (8000 to 192000) producing stereo floats. Returns
  /// false, logging why, when OpenAL lacks loopback support; the engine then runs silent.
  static bool OpenLoopback(int sampleRateHz = 44100);
  /// Runs without any output.
  static void OpenSilent();
  /// Stops every sound and releases the output; the next sound opens the system device again.
  static void Close();

  /// Which output is open now.
  static AudioOutput Output();
  /// Output sample rate in Hz; 0 when closed or silent.
  static int SampleRateHz();

  /// Loopback only: mixes the next frames into `interleavedStereo` (left, right, left, ...;
  /// its size must be even). Returns false, leaving the buffer zeroed, for any other output.
  static bool Render(std::span<float> interleavedStereo);

  /// Opens the system device if nothing is open yet. Called by the first sound.
  static void EnsureOpen();

  /// Most sounds that may play at once (one-shots and sources together); past it the oldest
  /// one-shot is cut to make room.
  static constexpr int kMaxVoices = 128;

private:
  friend class AudioClip;
  friend class AudioSource;
  friend class AudioListener;

  // A playing sound. Handles go stale when the sound ends and its voice is reused, or when the
  // output closes.
  struct VoiceId {
    uint32_t index = 0;  // 0: none
    uint32_t generation = 0;
  };

  static VoiceId StartVoice(const std::shared_ptr<AudioClip>& clip, float gain, float pitch, bool loop, bool oneShot,
                            AudioChannel channel = AudioChannel::Effects);
  static void StopVoice(VoiceId id);
  static bool IsVoicePlaying(VoiceId id);
  static void SetVoiceGain(VoiceId id, float gain);
  static void SetVoiceChannel(VoiceId id, AudioChannel channel);
  static void SetVoicePitch(VoiceId id, float pitch);
  static void SetVoiceLoop(VoiceId id, bool loop);
  static void ApplyMasterVolume(float volume);
  static void ForgetClip(uint64_t clipId);
};

}  // namespace engine
