/*
 * Builds 16-bit PCM clips from integer samples, float samples, WAV data or a recipe that is run
 * later. Sample input passes through Create, which refuses a bad shape with a logged error and a
 * null pointer, while the WAV routes meet in FromWav and hand their error text back to the caller.
 * Each clip built here takes a fresh id, and its destructor gives that id to the audio device to
 * forget.
 */
#include "engine/audio/AudioClip.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/WavReader.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr std::uintmax_t kMaxFileBytes = 256u * 1024u * 1024u;

// Ids start at 1, and the atomic counter keeps them distinct when clips are made on several
// threads.
uint64_t NextClipId() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

// The channel test comes first, so the remainder below never divides by zero. Three samples in two
// channels are refused, as the last frame would be half filled.
bool ValidShape(const std::string& name, size_t sampleCount, int channels, int sampleRateHz) {
  std::string problem;
  if (channels != 1 && channels != 2)
    problem = "has " + std::to_string(channels) + " channels (1 or 2 expected)";
  else if (sampleRateHz <= 0 || sampleRateHz > 384000)
    problem = "has a sample rate of " + std::to_string(sampleRateHz) + " Hz (1 to 384000 expected)";
  else if (sampleCount == 0)
    problem = "has no samples";
  else if (sampleCount % static_cast<size_t>(channels) != 0)
    problem = "has a sample count that is not a whole number of frames";
  if (problem.empty()) return true;
  Log::Error("audio", "clip '" + name + "' " + problem + "; no clip made");
  return false;
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int channels, int sampleRateHz)
    : m_name(std::move(name)),
      m_samples(std::move(samples)),
      m_channels(channels),
      m_sampleRateHz(sampleRateHz),
      m_id(NextClipId()) {}

AudioClip::~AudioClip() { AudioDevice::ForgetClip(m_id); }

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<int16_t> samples, int channels,
                                             int sampleRateHz) {
  if (!ValidShape(name, samples.size(), channels, sampleRateHz)) return nullptr;
  return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(samples), channels, sampleRateHz));
}

std::shared_ptr<AudioClip> AudioClip::CreateFromFloat(std::string name, std::span<const float> samples, int channels,
                                                      int sampleRateHz) {
  // NaN becomes silence and values beyond -1 to 1 are clamped before scaling, which keeps the
  // result within int16_t: 1 gives 32767, -1 gives -32767 and 0.5 gives 16384 after rounding.
  std::vector<int16_t> pcm(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    const float v = samples[i];
    const float clipped = std::isnan(v) ? 0.f : (v > 1.f ? 1.f : (v < -1.f ? -1.f : v));
    pcm[i] = static_cast<int16_t>(std::lround(clipped * 32767.f));
  }
  return Create(std::move(name), std::move(pcm), channels, sampleRateHz);
}

// Until MakeNow runs, the clip holds a single silent mono sample at 44100 Hz. The recipe is not
// called here, so its failure shows up only in MakeNow.
std::shared_ptr<AudioClip> AudioClip::Later(std::string name, std::function<std::shared_ptr<AudioClip>()> recipe) {
  auto clip = std::shared_ptr<AudioClip>(new AudioClip(std::move(name), {0}, 1, 44100));
  clip->m_recipe = std::move(recipe);
  return clip;
}

void AudioClip::MakeNow() const {
  // Taken first: the recipe runs once even if it reads this clip.
  const std::function<std::shared_ptr<AudioClip>()> recipe = std::move(m_recipe);
  // A moved-from std::function is not guaranteed to be empty, so it is cleared explicitly.
  m_recipe = nullptr;
  const std::shared_ptr<AudioClip> made = recipe ? recipe() : nullptr;
  // The recipe is already gone at this point, so a failed one is not tried again and the
  // placeholder sample stays.
  if (!made) {
    Log::Error("audio", "clip '" + m_name + "' could not be made; it stays silent");
    return;
  }
  // Only the sound data is taken over; this clip keeps its own name and id, so whoever refers to
  // it by id is unaffected.
  m_samples = made->Samples();
  m_channels = made->Channels();
  m_sampleRateHz = made->SampleRateHz();
}

AudioClipResult AudioClip::DecodeWav(std::span<const uint8_t> bytes, std::string name) {
  // A separate copy, because name is moved into the clip while error messages still need the text.
  const std::string shown = name;
  return FromWav(bytes, shown, std::move(name));
}

AudioClipResult AudioClip::FromWav(std::span<const uint8_t> bytes, const std::string& shownName, std::string clipName) {
  WavData wav = ReadWav(bytes);
  if (!wav.Ok())
    return {nullptr, "Audio clip '" + shownName + "' cannot be used: " + wav.error +
                         ". Save it as a mono or stereo 16-bit PCM WAV file."};
  return {std::shared_ptr<AudioClip>(
              new AudioClip(std::move(clipName), std::move(wav.samples), wav.channels, wav.sampleRateHz)),
          {}};
}

AudioClipResult AudioClip::LoadWav(const std::filesystem::path& path) {
  const std::string shown = path.string();
  std::error_code ec;
  // The size is checked before the buffer is allocated, so an oversized file costs no memory. A
  // file of exactly 256 MB still passes.
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return {nullptr, "Audio clip '" + shown + "' cannot be read: " + ec.message() + ". Check the path."};
  if (size > kMaxFileBytes)
    return {nullptr, "Audio clip '" + shown + "' is larger than 256 MB. Shorten it or lower its sample rate."};
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    return {nullptr, "Audio clip '" + shown + "' cannot be read: " + std::strerror(errno) + ". Check the path."};
  // Errors show the whole path, but the clip is named by the stem: "sounds/horn.wav" becomes
  // "horn".
  return FromWav(bytes, shown, path.stem().string());
}

}  // namespace engine
