#pragma once
// The master volume of all audio: one value for the whole program, applied on top of every
// source's own volume. It starts at 1 at every launch and is not stored.

namespace engine {

class AudioListener {
public:
  /// Master volume in [0, 1]; 1 at start. Reads back exactly what SetVolume stored.
  static float Volume();
  /// Sets the master volume, clipped to [0, 1]. A NaN or infinite value is refused (logged) and
  /// the volume stays as it was. Takes effect at once (the mixer ramps over a few milliseconds).
  static void SetVolume(float volume);
};

}  // namespace engine
