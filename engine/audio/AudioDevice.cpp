/*
 * Plays clips through OpenAL on a bounded pool of voices, either to a system device or into a
 * caller's buffer through loopback. All calls share one DeviceState, which is used without a lock.
 * StartVoice opens the system device if nothing has been opened, picks a voice, uploads the clip
 * on its first play and returns a handle of slot index and generation. Later calls pass that
 * handle through Resolve, so they do nothing once the slot has been reused. When no output can be
 * opened the state becomes Silent and sounds are dropped without an error.
 */
#include "engine/audio/AudioDevice.h"

#include <cmath>

#include <array>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#ifdef RIDGERUN_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr std::string_view kTag = "audio";

struct Voice {
  ALuint source = 0;
  // Number of the play that last took this slot. It is 0 until the first play, and handles start
  // at 1, so a new slot matches none.
  uint32_t generation = 0;
  std::shared_ptr<AudioClip> clip;  // keeps the clip (and so its buffer) alive while attached
  // Only one-shots may be cut off to make room for a new sound.
  bool oneShot = false;
  // Start order across all voices, used to find the oldest one-shot.
  uint64_t startSerial = 0;
  float gain = 1.f;  // the source's gain, before the channel's volume
  AudioChannel channel = AudioChannel::Effects;
};

struct DeviceState {
  AudioOutput output = AudioOutput::Closed;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  int sampleRateHz = 0;
  std::vector<Voice> voices;                     // VoiceId::index is the position + 1
  std::unordered_map<uint64_t, ALuint> buffers;  // clip id -> uploaded copy
  uint32_t nextGeneration = 0;                   // never reused, so handles stay stale across opens
  uint64_t nextSerial = 0;
  // Limits the full-pool warning to one per opening; Close resets it.
  bool warnedFull = false;
  bool exitHookSet = false;
  // Kept across Close and reopening, and applied whenever a voice starts.
  std::array<float, size_t(AudioChannel::Count)> channelVolumes{1.f, 1.f};
};

// Never destroyed: clips and sources may be released by static destructors after the rest of
// the program has shut down, and must still find a valid (closed) state.
DeviceState& State() {
  static DeviceState* state = new DeviceState;
  return *state;
}

// False for both Closed and Silent, the states in which there is no context to make AL calls on.
bool Mixing() {
  const AudioOutput o = State().output;
  return o == AudioOutput::System || o == AudioOutput::Loopback;
}

void CloseAtExit() { AudioDevice::Close(); }

// Binds a fresh context on `device` and prepares the listener. Takes ownership of the device;
// on failure closes it and returns false.
bool StartContext(ALCdevice* device, const ALCint* attributes, AudioOutput output, std::string_view what) {
  DeviceState& s = State();
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
    // The context has to go before its device, since OpenAL will not close a device that still has
    // contexts.
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    Log::Warning(kTag, std::string("the ") + std::string(what) + " could not start mixing; running silent");
    s.output = AudioOutput::Silent;
    return false;
  }
  s.device = device;
  s.context = context;
  s.output = output;
  ALCint rate = 0;
  // Reads back the rate the device really mixes at, which can differ from a requested one.
  alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
  s.sampleRateHz = rate;
  // A new context starts with listener gain 1, so the current master volume has to be applied
  // again at each opening.
  alListenerf(AL_GAIN, AudioListener::Volume());
  // Close can run many times in a process, but the exit hook is registered once.
  if (!s.exitHookSet) {
    std::atexit(CloseAtExit);
    s.exitHookSet = true;
  }
  return true;
}

// Maps a handle to its voice, or null if it is stale. If slot 1 was started as generation 5 and
// then reused as 6, the handle {1, 5} no longer matches. The pointer is good only until the voice
// vector grows or is cleared, so callers use it at once and do not store it.
Voice* Resolve(uint32_t index, uint32_t generation) {
  DeviceState& s = State();
  if (index == 0 || index > s.voices.size()) return nullptr;
  Voice& v = s.voices[index - 1];
  return v.generation == generation ? &v : nullptr;
}

bool Sounding(const Voice& v) {
  // Preset to stopped, so a failed query leaves the voice counted as idle. Paused voices count as
  // sounding and are not handed out as idle.
  ALint state = AL_STOPPED;
  alGetSourcei(v.source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING || state == AL_PAUSED;
}

ALuint MakeSource() {
  // OpenAL keeps an error until it is read; clearing it here makes the check below speak for
  // alGenSources alone.
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return 0;
  // Unpositioned playback: relative to the listener, at its position, no distance roll-off.
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, 0.f, 0.f, 0.f);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0.f);
  return source;
}

// A voice to play on: an idle one, a new one, or the oldest one-shot when all are busy.
Voice* AcquireVoice() {
  DeviceState& s = State();
  for (Voice& v : s.voices)
    if (!Sounding(v)) return &v;
  // The pool grows only when no voice is idle. If the implementation refuses another source, the
  // search falls through to replacing a one-shot.
  if (s.voices.size() < static_cast<size_t>(AudioDevice::kMaxVoices)) {
    if (ALuint source = MakeSource()) {
      s.voices.push_back(Voice{source, 0, nullptr, false, 0});
      return &s.voices.back();
    }
  }
  // With busy voices of serial 4 (not a one-shot), 7 and 9 (one-shots), 7 is chosen. If no
  // one-shot is playing the result is null and the new sound is dropped.
  Voice* oldest = nullptr;
  for (Voice& v : s.voices)
    if (v.oneShot && (!oldest || v.startSerial < oldest->startSerial)) oldest = &v;
  if (!oldest && !s.warnedFull) {
    Log::Warning(kTag, "every voice is taken by a playing source; further sounds are dropped");
    s.warnedFull = true;
  }
  return oldest;
}

// Uploads a clip once and reuses the buffer for every later play, even on several voices at the
// same time. Returns 0 on failure, which is not cached, so the next play tries again.
ALuint BufferFor(const AudioClip& clip) {
  DeviceState& s = State();
  if (auto it = s.buffers.find(clip.Id()); it != s.buffers.end()) return it->second;
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  const ALenum format = clip.Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  const auto& samples = clip.Samples();
  // The size is in bytes: one second of 48000 Hz stereo is 96000 samples, or 192000 bytes.
  alBufferData(buffer, format, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(int16_t)),
               clip.SampleRateHz());
  if (alGetError() != AL_NO_ERROR) {
    if (buffer) alDeleteBuffers(1, &buffer);
    Log::Warning(kTag, "clip '" + clip.Name() + "' could not be handed to the mixer; it plays silent");
    return 0;
  }
  s.buffers.emplace(clip.Id(), buffer);
  return buffer;
}

}  // namespace

namespace {

#ifdef RIDGERUN_HAVE_ALSA
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif

// With no sound card, ALSA and OpenAL each print their own lines while the device is looked for,
// before the one line of ours that says the game runs silent. Their log levels are set here, in
// the process, before the first device opens; a level the user set in the environment stays.
void QuietSoundLibraries() {
  static bool done = false;
  if (done) return;
  done = true;
  ::setenv("ALSOFT_LOGLEVEL", "0", /*overwrite=*/0);
#ifdef RIDGERUN_HAVE_ALSA
  snd_lib_error_set_handler(IgnoreAlsaError);
#endif
}

}  // namespace

bool AudioDevice::OpenSystem(std::string_view deviceName) {
  Close();
  QuietSoundLibraries();
  // A string_view need not end in a null character, which the C call requires, hence the copy. An
  // empty name becomes a null pointer, which asks OpenAL for its default device.
  const std::string name(deviceName);
  ALCdevice* device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
  const std::string what = name.empty() ? "default audio output device" : "audio output device '" + name + "'";
  if (!device) {
    Log::Warning(kTag, "no " + what + " could be opened; running silent");
    State().output = AudioOutput::Silent;
    return false;
  }
  return StartContext(device, nullptr, AudioOutput::System, what);
}

bool AudioDevice::OpenLoopback(int sampleRateHz) {
  Close();
  DeviceState& s = State();
  // Set before any check, so each early return below leaves the device Silent, and EnsureOpen will
  // not then open a system device.
  s.output = AudioOutput::Silent;
  if (sampleRateHz < 8000 || sampleRateHz > 192000) {
    Log::Error(kTag, "loopback sample rate " + std::to_string(sampleRateHz) +
                         " Hz is outside 8000 to 192000 Hz; running silent");
    return false;
  }
  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
    Log::Warning(kTag, "this OpenAL has no loopback rendering; running silent");
    return false;
  }
  // These are extension functions, so they are looked up at run time and may be missing. A missing
  // one leaves the device null and ends in the same failure branch as a failed open.
  auto openLoopback =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto isSupported =
      reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  s.renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  ALCdevice* device = openLoopback && isSupported && s.renderSamples ? openLoopback(nullptr) : nullptr;
  // Support can only be asked of an open device, so an unsupported format means closing it again.
  // Stereo float is the layout that Render's callers supply.
  if (!device || isSupported(device, sampleRateHz, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE) {
    if (device) alcCloseDevice(device);
    Log::Warning(kTag, "the loopback mixer could not be opened; running silent");
    return false;
  }
  // Plain stereo with no head-related filtering and no limiter, so that what is rendered is the
  // sum of the sources at their gains.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                               ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,
                               sampleRateHz,
                               ALC_HRTF_SOFT,
                               ALC_FALSE,
                               ALC_OUTPUT_LIMITER_SOFT,
                               ALC_FALSE,
                               0};
  return StartContext(device, attributes, AudioOutput::Loopback, "loopback mixer");
}

void AudioDevice::OpenSilent() {
  Close();
  State().output = AudioOutput::Silent;
}

// Tears down in dependency order: sources, buffers, context, device. Generation and serial
// counters and channel volumes are kept, so a handle from before a reopening cannot match a new
// play. Calling it while already closed is harmless, and each Open function does so first.
void AudioDevice::Close() {
  DeviceState& s = State();
  std::vector<std::shared_ptr<AudioClip>> released;
  if (s.context) {
    for (Voice& v : s.voices) {
      alSourceStop(v.source);
      alDeleteSources(1, &v.source);
      // Moved out instead of being freed with the voices. A last reference dropped by clearing the
      // voices would enter ForgetClip while the context pointer is still set but the context is
      // destroyed.
      released.push_back(std::move(v.clip));
    }
    // Buffers can be deleted only after the sources, because OpenAL refuses to delete one that is
    // still attached.
    for (const auto& [id, buffer] : s.buffers) alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(s.context);
    alcCloseDevice(s.device);
  }
  s.voices.clear();
  s.buffers.clear();
  s.context = nullptr;
  s.device = nullptr;
  s.renderSamples = nullptr;
  s.sampleRateHz = 0;
  s.warnedFull = false;
  s.output = AudioOutput::Closed;
  // `released` goes last: a clip freed here finds no buffer left to delete.
}

AudioOutput AudioDevice::Output() { return State().output; }

int AudioDevice::SampleRateHz() { return Mixing() ? State().sampleRateHz : 0; }

bool AudioDevice::Render(std::span<float> interleavedStereo) {
  DeviceState& s = State();
  // Cleared first, so a caller that gets false still holds silence.
  std::fill(interleavedStereo.begin(), interleavedStereo.end(), 0.f);
  if (s.output != AudioOutput::Loopback || interleavedStereo.size() % 2 != 0) return false;
  // The mixer counts frames, not floats: 960 floats are 480 stereo frames. A loopback device
  // advances only through this call, so sounds progress and end only as frames are rendered.
  s.renderSamples(s.device, interleavedStereo.data(), static_cast<ALCsizei>(interleavedStereo.size() / 2));
  return true;
}

void AudioDevice::EnsureOpen() {
  // Silent is left as it is, so a failed opening is not repeated for every sound.
  if (State().output == AudioOutput::Closed) OpenSystem();
}

void AudioDevice::SetChannelVolume(AudioChannel channel, float volume) {
  if (channel >= AudioChannel::Count) return;
  DeviceState& s = State();
  // std::clamp would pass NaN through, so non-finite values are replaced by 1 first. 1.7 becomes 1
  // and -0.2 becomes 0. The value is stored even with no context and takes effect on later voices.
  s.channelVolumes[size_t(channel)] = std::isfinite(volume) ? std::clamp(volume, 0.f, 1.f) : 1.f;
  if (!s.context) return;
  for (const Voice& v : s.voices)
    if (v.source && v.channel == channel) alSourcef(v.source, AL_GAIN, v.gain * s.channelVolumes[size_t(channel)]);
}

float AudioDevice::ChannelVolume(AudioChannel channel) {
  return channel < AudioChannel::Count ? State().channelVolumes[size_t(channel)] : 1.f;
}

AudioDevice::VoiceId AudioDevice::StartVoice(const std::shared_ptr<AudioClip>& clip, float gain, float pitch, bool loop,
                                             bool oneShot, AudioChannel channel) {
  EnsureOpen();
  if (!Mixing() || !clip) return {};
  DeviceState& s = State();
  Voice* v = AcquireVoice();
  if (!v) return {};
  // OpenAL rejects a buffer change on a playing source, so the voice is stopped before its old
  // buffer is detached.
  alSourceStop(v->source);
  alSourcei(v->source, AL_BUFFER, 0);
  v->clip = clip;  // detached above, so a clip freed by this assignment can drop its buffer
  const ALuint buffer = BufferFor(*clip);
  if (buffer == 0) return {};
  alSourcei(v->source, AL_BUFFER, static_cast<ALint>(buffer));
  v->gain = gain;
  v->channel = channel < AudioChannel::Count ? channel : AudioChannel::Effects;
  // The source gets the product while the voice keeps its own gain: 0.5 on a channel at 0.4 plays
  // at 0.2. A later channel change starts again from 0.5, so factors do not pile up.
  alSourcef(v->source, AL_GAIN, gain * s.channelVolumes[size_t(v->channel)]);
  alSourcef(v->source, AL_PITCH, pitch);
  alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcePlay(v->source);
  v->oneShot = oneShot;
  // The new generation is what makes the slot's earlier handles stale, including that of a
  // one-shot just cut off.
  v->generation = ++s.nextGeneration;
  v->startSerial = ++s.nextSerial;
  // The index is the position plus one, so the first slot gives 1 and 0 stays free to mean no
  // voice.
  return VoiceId{static_cast<uint32_t>(v - s.voices.data()) + 1, v->generation};
}

void AudioDevice::StopVoice(VoiceId id) {
  // The slot keeps its generation and its clip after stopping. The handle therefore still
  // resolves, and the clip stays in memory until the slot is reused or the device closes.
  if (Voice* v = Resolve(id.index, id.generation)) alSourceStop(v->source);
}

bool AudioDevice::IsVoicePlaying(VoiceId id) {
  const Voice* v = Resolve(id.index, id.generation);
  return v && Sounding(*v);
}

void AudioDevice::SetVoiceGain(VoiceId id, float gain) {
  if (Voice* v = Resolve(id.index, id.generation)) {
    v->gain = gain;
    alSourcef(v->source, AL_GAIN, gain * State().channelVolumes[size_t(v->channel)]);
  }
}

void AudioDevice::SetVoiceChannel(VoiceId id, AudioChannel channel) {
  // An unknown channel leaves the voice where it is, whereas StartVoice falls back to Effects.
  if (channel >= AudioChannel::Count) return;
  if (Voice* v = Resolve(id.index, id.generation)) {
    v->channel = channel;
    alSourcef(v->source, AL_GAIN, v->gain * State().channelVolumes[size_t(channel)]);
  }
}

void AudioDevice::SetVoicePitch(VoiceId id, float pitch) {
  if (Voice* v = Resolve(id.index, id.generation)) alSourcef(v->source, AL_PITCH, pitch);
}

void AudioDevice::SetVoiceLoop(VoiceId id, bool loop) {
  if (Voice* v = Resolve(id.index, id.generation)) alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioDevice::ApplyMasterVolume(float volume) {
  // With no context there is nothing to set; StartContext reads the listener's volume when one is
  // made.
  if (State().context) alListenerf(AL_GAIN, volume);
}

// Called from the clip's destructor. Voices hold shared pointers to their clips, so by then no
// voice holds this one. A clip that was never played, or whose buffer went with Close, has no
// entry and returns early.
void AudioDevice::ForgetClip(uint64_t clipId) {
  DeviceState& s = State();
  auto it = s.buffers.find(clipId);
  if (it == s.buffers.end()) return;
  if (s.context) alDeleteBuffers(1, &it->second);
  s.buffers.erase(it);
}

}  // namespace engine
