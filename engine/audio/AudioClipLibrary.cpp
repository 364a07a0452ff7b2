/*
 * Keeps two program-wide tables of shared clips, one filled by code under chosen names and one
 * filled by Resolve from WAV files. A lookup tries the names first, then the file table, then the
 * disk. Both tables live in State(), which also hooks the low-memory event on its first call.
 */
#include "engine/audio/AudioClipLibrary.h"

#include <map>

#include "engine/core/AppLifecycle.h"

namespace engine {
namespace {

struct Library {
  // The transparent comparator lets Find search by string_view without building a string.
  std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> named;
  std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> files;  // by normalised path
};

Library& State() {
  static Library library;
  // Short of memory: sound files no source holds any more are read again when next asked for.
  [[maybe_unused]] static const int listener = AppLifecycle::AddListener(AppLifecycle::kOrderCaches, [](AppEvent e) {
    // A count of 1 means the table is the sole holder. Named clips stay, since nothing here could
    // load them again.
    if (e == AppEvent::LowMemory)
      std::erase_if(library.files, [](const auto& entry) { return entry.second.use_count() == 1; });
  });
  return library;
}

}  // namespace

void AudioClipLibrary::Register(std::string name, std::shared_ptr<AudioClip> clip) {
  auto& named = State().named;
  if (clip)
    named.insert_or_assign(std::move(name), std::move(clip));
  else
    named.erase(name);
}

void AudioClipLibrary::RegisterRecipe(std::string name, std::function<std::shared_ptr<AudioClip>()> recipe) {
  std::shared_ptr<AudioClip> clip = AudioClip::Later(name, std::move(recipe));
  Register(std::move(name), std::move(clip));
}

std::shared_ptr<AudioClip> AudioClipLibrary::Find(std::string_view name) {
  const auto& named = State().named;
  auto it = named.find(name);
  return it == named.end() ? nullptr : it->second;
}

AudioClipResult AudioClipLibrary::Resolve(std::string_view reference, const std::filesystem::path& contentDir) {
  if (auto clip = Find(reference)) return {std::move(clip), {}};
  if (reference.empty()) return {nullptr, "An audio clip reference is empty. Name a registered clip or a WAV file."};
  const std::filesystem::path given{std::string(reference)};
  // Normalising gives `a/../b.wav` and `b.wav` one key, so the file is loaded once.
  const std::string key = (given.is_absolute() ? given : contentDir / given).lexically_normal().string();
  auto& files = State().files;
  if (auto it = files.find(key); it != files.end()) return {it->second, {}};
  AudioClipResult result = AudioClip::LoadWav(key);
  // A failure is not stored, so the next request tries the disk again.
  if (result) files.emplace(key, result.clip);
  return result;
}

void AudioClipLibrary::Clear() {
  State().named.clear();
  State().files.clear();
}

}  // namespace engine
