/*
 * Turns a source's settings into calls on AudioDevice. Play fills m_voice and PlayOneShot adds to
 * m_shots, and later changes reach the sounding voices through those handles. The setters store a
 * value first and then push it out, with HeardGain and HeardRate as the one place where source,
 * mix and shot factors meet. Disabling, destroying and Stop all end in StopAll.
 */
#include "engine/audio/AudioSource.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

constexpr std::string_view kTag = "audio";

// Values written straight into the fields by content get the same limits as the setters.
float SanitizedVolume(float v) { return std::isfinite(v) ? Mathf::Clamp01(v) : 1.f; }
// A pitch of 5 becomes 3, 0 becomes 0.01 and NaN becomes 1.
float SanitizedPitch(float p) {
  return std::isfinite(p) ? Mathf::Clamp(p, AudioSource::kMinPitch, AudioSource::kMaxPitch) : 1.f;
}

}  // namespace

RIDGERUN_DEFINE_COMPONENT(AudioSource)

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
  t.Field("clip", &AudioSource::m_clip);
  t.Field("loop", &AudioSource::m_loop);
  t.Field("volume", &AudioSource::m_volume);
  t.Field("pitch", &AudioSource::m_pitch);
  t.Field("playOnAwake", &AudioSource::m_playOnAwake);
  t.Operation("Play", &AudioSource::Play);
  t.Operation("Stop", &AudioSource::Stop);
}

// Repeating StopAll after OnDisable or OnDestroy is harmless: the first call leaves an empty
// handle and an empty list.
AudioSource::~AudioSource() { StopAll(); }

void AudioSource::Awake() {
  m_volume = SanitizedVolume(m_volume);
  m_pitch = SanitizedPitch(m_pitch);
}

void AudioSource::OnEnable() {
  if (m_playOnAwake && m_clip) Play();
}

void AudioSource::OnDisable() { StopAll(); }

void AudioSource::OnDestroy() { StopAll(); }

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  // Setting the same clip again must not cut a sound that is playing. A different clip stays quiet
  // until Play.
  if (clip == m_clip) return;
  AudioDevice::StopVoice(m_voice);
  m_voice = {};
  m_clip = std::move(clip);
}

void AudioSource::SetLoop(bool loop) {
  m_loop = loop;
  AudioDevice::SetVoiceLoop(m_voice, loop);
}

void AudioSource::SetVolume(float volume) {
  if (!std::isfinite(volume)) {
    Log::Warning(kTag, "volume of '" + GetGameObject().Path() + "' must be a finite number; left unchanged");
    return;
  }
  m_volume = Mathf::Clamp01(volume);
  ApplyVolume();
}

void AudioSource::SetPitch(float pitch) {
  if (!std::isfinite(pitch)) {
    Log::Warning(kTag, "pitch of '" + GetGameObject().Path() + "' must be a finite number; left unchanged");
    return;
  }
  m_pitch = Mathf::Clamp(pitch, kMinPitch, kMaxPitch);
  ApplyPitch();
}

bool AudioSource::CanPlay(const char* what) const {
  if (GetScene() && IsActiveAndEnabled()) return true;
  Log::Warning(kTag, std::string(what) + " on '" + GetGameObject().Path() +
                         "', whose audio source is not active and enabled; nothing plays");
  return false;
}

void AudioSource::Play() {
  if (!CanPlay("Play")) return;
  // Without this stop the old voice would sound on with no handle left to reach it.
  AudioDevice::StopVoice(m_voice);
  m_voice = {};
  if (!m_clip) return;
  m_voice = AudioDevice::StartVoice(m_clip, HeardGain(), HeardRate(), m_loop, /*oneShot=*/false, m_channel);
}

void AudioSource::Stop() { StopAll(); }

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale, float rateScale) {
  if (!clip) {
    Log::Warning(kTag, "PlayOneShot on '" + GetGameObject().Path() + "' was given no clip; nothing plays");
    return;
  }
  if (!CanPlay("PlayOneShot")) return;
  const float scale = std::isfinite(volumeScale) ? Mathf::Clamp01(volumeScale) : 1.f;
  const float rate = std::isfinite(rateScale) && rateScale > 0.f ? rateScale : 1.f;
  // Ended one-shots are dropped before a new one is added, which keeps the list from growing with
  // every shot fired.
  std::erase_if(m_shots, [](const Shot& s) { return !AudioDevice::IsVoicePlaying(s.voice); });
  const AudioDevice::VoiceId voice =
      AudioDevice::StartVoice(clip, HeardGain(scale), HeardRate(rate), false, /*oneShot=*/true, m_channel);
  // Index 0 means no voice was given. Scale and rate are kept with the handle so that ApplyVolume
  // and ApplyPitch can work out this shot's level again.
  if (voice.index != 0) m_shots.push_back({voice, scale, rate});
}

bool AudioSource::IsPlaying() const {
  if (AudioDevice::IsVoicePlaying(m_voice)) return true;
  for (const Shot& s : m_shots)
    if (AudioDevice::IsVoicePlaying(s.voice)) return true;
  return false;
}

void AudioSource::StopAll() {
  AudioDevice::StopVoice(m_voice);
  m_voice = {};
  for (const Shot& s : m_shots) AudioDevice::StopVoice(s.voice);
  m_shots.clear();
}

void AudioSource::SetMix(float gain, float rate) {
  const float g = std::isfinite(gain) ? gain : 1.f;
  const float r = std::isfinite(rate) ? rate : 1.f;
  // Unchanged factors make no device call, so code may call this every frame at little cost.
  if (g != m_mixGain) {
    m_mixGain = g;
    ApplyVolume();
  }
  if (r != m_mixRate) {
    m_mixRate = r;
    ApplyPitch();
  }
}

float AudioSource::HeardGain(float scale) const { return Mathf::Clamp01(m_volume * m_mixGain * scale); }

// The ceiling here is kMaxHeardRate, not kMaxPitch: pitch 3 with mix rate 2 is heard at 6, but mix
// rate 4 would give 12 and is held at 8.
float AudioSource::HeardRate(float scale) const {
  return Mathf::Clamp(m_pitch * m_mixRate * scale, kMinPitch, kMaxHeardRate);
}

void AudioSource::ApplyVolume() {
  AudioDevice::SetVoiceGain(m_voice, HeardGain());
  for (const Shot& s : m_shots) AudioDevice::SetVoiceGain(s.voice, HeardGain(s.volumeScale));
}

void AudioSource::SetChannel(AudioChannel channel) {
  m_channel = channel;
  AudioDevice::SetVoiceChannel(m_voice, channel);
  for (const Shot& s : m_shots) AudioDevice::SetVoiceChannel(s.voice, channel);
}

void AudioSource::ApplyPitch() {
  AudioDevice::SetVoicePitch(m_voice, HeardRate());
  for (const Shot& s : m_shots) AudioDevice::SetVoicePitch(s.voice, HeardRate(s.rateScale));
}

}  // namespace engine
