#include "game/content/GameContent.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/content/AssetLoaders.h"
#include "engine/content/ProjectSettings.h"
#include "engine/content/ResourceStore.h"
#include "game/flow/FlowSounds.h"
#include "game/vehicle/VehicleSounds.h"

namespace game {

void RegisterContentAssets(const std::filesystem::path& contentDir) {
  engine::AssetLoaders::Register(
      std::string(engine::AudioClip::kAssetKind), {},
      [contentDir](const engine::AssetRequest& r, std::string& error) -> std::shared_ptr<void> {
        engine::AudioClipResult clip = engine::AudioClipLibrary::Resolve(r.name, contentDir);
        if (!clip) error = clip.error;
        return clip.clip;
      });
  game::FlowSounds::Register();
  game::VehicleSounds::Register();
}

std::unique_ptr<engine::ResourceStore> OpenContent(const std::filesystem::path& contentDir, engine::Scene* scene,
                                                   std::string& error, const std::string& setting) {
  RegisterContentAssets(contentDir);
  engine::ContentErrors errors;
  const auto settings = engine::LoadProjectSettings(contentDir / "project.json", errors);
  if (!settings) {
    error = errors.empty() ? "cannot read " + (contentDir / "project.json").string() : errors.front().Format();
    return nullptr;
  }
  engine::ApplyProjectSettings(*settings, scene);
  std::filesystem::path settingFolder;
  if (!setting.empty()) {
    settingFolder = contentDir / "settings" / setting;
    std::error_code ec;
    // Without one the shared courses serve; the first level load says so (MenuManager).
    if (!std::filesystem::is_directory(settingFolder, ec)) settingFolder.clear();
  }
  return std::make_unique<engine::ResourceStore>(settings->SearchFolders(contentDir, settingFolder));
}

}  // namespace game
