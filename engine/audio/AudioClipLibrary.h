#pragma once
// How content names a clip: either a clip registered under a name by code (the synthesised
// sounds) or the path of a WAV file, relative to the content folder. Files are read once and
// shared by every field that names them. Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioClipLibrary {
public:
  /// Registers `clip` under `name`, replacing any clip of that name. A null clip removes it.
  static void Register(std::string name, std::shared_ptr<AudioClip> clip);
  /// Registers the clip `recipe` makes under `name`; the recipe runs when the clip is first used
  /// (see AudioClip::Later), so a sound that is never played is never made.
  static void RegisterRecipe(std::string name, std::function<std::shared_ptr<AudioClip>()> recipe);
  /// The clip registered under `name`, or null.
  static std::shared_ptr<AudioClip> Find(std::string_view name);
  /// A registered name first; otherwise a WAV file at `reference` (relative to `contentDir` unless
  /// absolute), read on first use and cached by its full path. On failure the result carries the
  /// one-line error to show, naming the reference.
  static AudioClipResult Resolve(std::string_view reference, const std::filesystem::path& contentDir);
  /// Forgets every registered name and cached file (clips in use stay alive with their users).
  static void Clear();
};

}  // namespace engine
