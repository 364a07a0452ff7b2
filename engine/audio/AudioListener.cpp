/*
 * Holds the program's master volume in one variable and passes each accepted change on to
 * AudioDevice. A NaN or infinite request returns before either is touched, so the stored value
 * stays in [0, 1].
 */
#include "engine/audio/AudioListener.h"

#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/NumberText.h"

namespace engine {
namespace {
float g_masterVolume = 1.f;
}  // namespace

float AudioListener::Volume() { return g_masterVolume; }

void AudioListener::SetVolume(float volume) {
  if (!std::isfinite(volume)) {
    Log::Warning("audio", "master volume must be a finite number; left at " + FormatFloat(g_masterVolume));
    return;
  }
  g_masterVolume = Mathf::Clamp01(volume);
  AudioDevice::ApplyMasterVolume(g_masterVolume);
}

}  // namespace engine
