#pragma once
// Settings of the whole project, read from content/project.json:
//   {"project": {
//      "layers": ["Default", "UI", "Motorcycle", "Ragdoll"],   // index = layer number, "" unnamed
//      "physicsStepSeconds": 0.02,
//      "gravity": [0, -9.81, 0],                               // m/s^2
//      "searchPaths": ["."]                                    // relative to the content folder
//   }}
// Every key is optional; the defaults are those shown, with only "Default" named.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/core/Vector.h"

namespace engine {

/// The physics step lengths a project may set, in seconds.
inline constexpr float kMinPhysicsStepSeconds = 0.001f;
inline constexpr float kMaxPhysicsStepSeconds = 0.1f;

class Scene;

struct ProjectSettings {
  std::vector<std::string> layers{"Default"};  ///< names of layers 0..31; "" leaves one unnamed
  float physicsStepSeconds = 0.02f;            ///< physics step length h, from 0.001 to 0.1 s
  Vector3 gravity{0.f, -9.81f, 0.f};           ///< m/s^2, finite
  std::vector<std::string> searchPaths{"."};   ///< content folders, relative to the project's content folder

  /// The search folders for a ResourceStore, resolved against `contentFolder`, with
  /// `firstFolder` (an edition's setting folder, if any) before them.
  std::vector<std::filesystem::path> SearchFolders(const std::filesystem::path& contentFolder,
                                                   const std::filesystem::path& firstFolder = {}) const;
};

/// Reads a project settings file. nullopt, with the faults in `errors`, when it cannot be read
/// or holds a fault (a name given twice, an out-of-range value, an unknown key).
[[nodiscard]] std::optional<ProjectSettings> LoadProjectSettings(const std::filesystem::path& file,
                                                                 ContentErrors& errors);
/// The same from a parsed text; `file` names it in messages.
[[nodiscard]] std::optional<ProjectSettings> ReadProjectSettings(const JsonDocument& document, const std::string& file,
                                                                 ContentErrors& errors);

/// Names the layers (engine::Layers) and, when `scene` is given, sets its physics step length.
/// Later readers (physics, for gravity) find the applied settings in ActiveProjectSettings().
void ApplyProjectSettings(const ProjectSettings& settings, Scene* scene);

/// The settings last applied (the defaults before any).
const ProjectSettings& ActiveProjectSettings();

}  // namespace engine
