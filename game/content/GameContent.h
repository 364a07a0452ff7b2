#pragma once
// The content a run reads: the project settings, applied to the scene; the asset loaders that
// live outside the content layer (sound clips); the game's clips made in code; and the resource
// store over the content folder.

#include <filesystem>
#include <memory>
#include <string>

namespace engine {
class ResourceStore;
class Scene;
}  // namespace engine

namespace game {

/// Registers what content needs before any file is read: the "AudioClip" loader (names of clips
/// made in code first, then WAV files under `contentDir`) and the game's synthesised clips.
/// Safe to call more than once.
void RegisterContentAssets(const std::filesystem::path& contentDir);

/// Reads `contentDir`/project.json, applies it (layer names; the scene's step length when
/// `scene` is given) and opens a resource store over its search folders. With a `setting`
/// ("coast2"), the setting's own folder `contentDir`/settings/<setting> is searched first, so its
/// courses ("Level" + N) are that setting's; a setting without a folder rides the shipped courses
/// (the first level load says so in the log). nullptr with one line in `error` when the settings do not read.
std::unique_ptr<engine::ResourceStore> OpenContent(const std::filesystem::path& contentDir, engine::Scene* scene,
                                                   std::string& error, const std::string& setting = {});

}  // namespace game
