#pragma once
// A sound player on a game object. It plays its own clip (Play/Stop, optionally looping, and at
// creation when playOnAwake is set) and any number of overlapping one-shot clips
// (PlayOneShot). Its volume and pitch apply to everything it plays, including sounds already
// playing; the master volume (AudioListener) applies on top.
//
// Content fields: clip (AudioClip asset), loop, volume (0..1), pitch, playOnAwake.
// Operations for buttons: Play, Stop.
//
// Sounds play only while the source is enabled on an active object: disabling or destroying it
// stops them. Playback does not follow the game's time scale (a paused game still sounds).
// With no audio output every call is harmless and IsPlaying reads false.

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioSource final : public Component {
  RIDGERUN_COMPONENT(AudioSource, Component)

public:
  /// Pitch range kept by SetPitch: a playback-rate factor (2 is an octave up).
  static constexpr float kMinPitch = 0.01f;
  static constexpr float kMaxPitch = 3.f;

  AudioSource() = default;
  ~AudioSource() override;

  /// The clip that Play plays; may be null.
  const std::shared_ptr<AudioClip>& Clip() const { return m_clip; }
  /// Replaces the clip; a clip started by Play stops (one-shots go on).
  void SetClip(std::shared_ptr<AudioClip> clip);

  /// Whether Play repeats the clip until Stop. Changing it affects the clip already playing.
  bool Loop() const { return m_loop; }
  void SetLoop(bool loop);

  /// Volume in [0, 1] (default 1). Reads back what SetVolume stored.
  float Volume() const { return m_volume; }
  /// Music or effects (the default): which of the player's volumes applies on top of this one.
  AudioChannel Channel() const { return m_channel; }
  void SetChannel(AudioChannel channel);
  /// Sets the volume, clipped to [0, 1]; NaN or infinity is refused (logged), leaving it as it was.
  void SetVolume(float volume);

  /// Playback-rate factor (default 1): 1.5 plays 1.5 times faster and a fifth higher.
  float Pitch() const { return m_pitch; }
  /// Sets the pitch, clipped to [kMinPitch, kMaxPitch]; NaN or infinity is refused (logged).
  void SetPitch(float pitch);

  /// A mixer's own factors on top of the volume and the pitch, for code that shapes a sound
  /// continuously (the engine note, the tyres): what is heard plays at volume x `gain` (clipped
  /// to [0, 1]) and at pitch x `rate` (clipped to [kMinPitch, kMaxHeardRate]). Not content
  /// fields: Volume() and Pitch() still read what SetVolume and SetPitch stored. Default 1, 1;
  /// a factor that is not finite is taken as 1.
  void SetMix(float gain, float rate);
  float MixGain() const { return m_mixGain; }
  float MixRate() const { return m_mixRate; }
  /// Highest rate a clip is heard at, pitch and mix together.
  static constexpr float kMaxHeardRate = 8.f;

  /// Whether the clip starts playing when the source is created or enabled (default true).
  bool PlayOnAwake() const { return m_playOnAwake; }
  void SetPlayOnAwake(bool play) { m_playOnAwake = play; }

  /// Plays the clip from its start, restarting it if it was playing. No clip: nothing.
  void Play();
  /// Stops the clip and every one-shot of this source.
  void Stop();
  /// Plays `clip` once at volume x `volumeScale` (clipped to [0, 1]) and pitch x `rateScale`,
  /// overlapping whatever this source is already playing. A null clip is logged and ignored.
  void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.f, float rateScale = 1.f);
  /// True while the clip or any one-shot of this source is sounding.
  bool IsPlaying() const;

  /// Content fields and button operations (see the top of this file).
  static void Reflect(TypeBuilder<AudioSource>& t);

protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  struct Shot {
    AudioDevice::VoiceId voice;
    float volumeScale;
    float rateScale;
  };

  bool CanPlay(const char* what) const;
  void StopAll();
  void ApplyVolume();
  void ApplyPitch();
  float HeardGain(float scale = 1.f) const;
  float HeardRate(float scale = 1.f) const;

  std::shared_ptr<AudioClip> m_clip;
  bool m_loop = false;
  float m_volume = 1.f;
  AudioChannel m_channel = AudioChannel::Effects;
  float m_pitch = 1.f;
  float m_mixGain = 1.f;
  float m_mixRate = 1.f;
  bool m_playOnAwake = true;

  AudioDevice::VoiceId m_voice;  // the clip started by Play
  std::vector<Shot> m_shots;     // one-shots, pruned as they end
};

}  // namespace engine
