/*
 * Reads the project's settings from JSON, checks them, and makes one set the active one for the
 * process. LoadProjectSettings turns a file into a document and passes it to ReadProjectSettings,
 * which starts from the defaults, overrides the keys it finds and returns settings only if no
 * fault was added. Nothing takes effect until ApplyProjectSettings names the layers, sets a
 * scene's step and copies the settings into the static object behind Active(), which
 * ActiveProjectSettings exposes.
 */
#include "engine/content/ProjectSettings.h"

#include <algorithm>

#include "engine/content/ContentLoader.h"
#include "engine/content/ResourceStore.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

ProjectSettings& Active() {
  static ProjectSettings settings;
  return settings;
}

// Used just for the suggestion after an unknown key; a key added to the reader below belongs here
// too, or it will not be suggested.
const std::vector<std::string> kKeys{"layers", "physicsStepSeconds", "gravity", "searchPaths"};

}  // namespace

std::vector<std::filesystem::path> ProjectSettings::SearchFolders(const std::filesystem::path& contentFolder,
                                                                  const std::filesystem::path& firstFolder) const {
  std::vector<std::filesystem::path> folders;
  // First in the list means first searched: ResourceStore takes a name from the earliest folder
  // that has it.
  if (!firstFolder.empty()) folders.push_back(firstFolder);
  for (const std::string& p : searchPaths) {
    std::filesystem::path folder = (contentFolder / p).lexically_normal();
    if (!folder.has_filename()) folder = folder.parent_path();  // "content/." is "content"
    folders.push_back(folder);
  }
  return folders;
}

std::optional<ProjectSettings> ReadProjectSettings(const JsonDocument& document, const std::string& file,
                                                   ContentErrors& errors) {
  // `errors` may already hold faults from other files, so success is judged by whether it grew
  // during this call. A faulty key does not stop the loop, which lets one run report the faults of
  // several keys.
  const size_t before = errors.size();
  auto error = [&](uint32_t offset, std::string message) {
    errors.push_back({file, document.PositionOf(offset), "", std::move(message)});
  };
  const JsonValue* project = document.Root().Find("project");
  if (!project) {
    errors.push_back({file, {1, 1}, "", "not a project settings file: expected {\"project\": {...}}"});
    return std::nullopt;
  }
  if (!project->IsObject()) {
    error(project->Offset(), "\"project\" takes an object, not " + std::string(project->KindName()));
    return std::nullopt;
  }
  ProjectSettings settings;
  for (size_t i = 0; i < project->Size(); ++i) {
    const std::string_view key = project->Key(i);
    const JsonValue& value = (*project)[i];
    if (key == "layers") {
      if (!value.IsArray() || value.Size() < 1 || value.Size() > static_cast<size_t>(Layers::kCount)) {
        error(value.Offset(), "\"layers\" takes an array of 1 to 32 layer names, the first \"Default\"");
        continue;
      }
      settings.layers.clear();
      for (size_t l = 0; l < value.Size(); ++l) {
        const JsonValue& name = value[l];
        if (!name.IsString()) {
          error(name.Offset(),
                "layer " + std::to_string(l) + " takes a name (or \"\" for none), not " + std::string(name.KindName()));
        } else if (l == 0 && name.Text() != "Default") {
          error(name.Offset(), "layer 0 is \"Default\"; put other layers after it");
        } else if (!name.Text().empty() &&
                   std::find(settings.layers.begin(), settings.layers.end(), name.Text()) != settings.layers.end()) {
          error(name.Offset(), "layer name " + Quoted(name.Text()) + " is given twice");
        }
        // A name is stored even when it was just refused, and a non-string as "", so that index l
        // stays the layer number and later duplicates are still found. The final check on `errors`
        // then discards the whole set.
        settings.layers.emplace_back(name.IsString() ? name.Text() : std::string_view());
      }
    } else if (key == "physicsStepSeconds") {
      // The lower bound is tested as !(h >= min) so that a NaN, which fails every such comparison,
      // is refused too. Both bounds are inclusive: 0.0005 and 0.2 are refused, 0.02 is taken.
      const std::optional<float> h = value.AsFloat();
      // A very short step makes every frame run thousands of steps; a long one lets bodies pass
      // through each other.
      if (!h || !(*h >= kMinPhysicsStepSeconds) || *h > kMaxPhysicsStepSeconds)
        error(value.Offset(), "\"physicsStepSeconds\" takes a step length from 0.001 to 0.1 (seconds), such as 0.02");
      else
        settings.physicsStepSeconds = *h;
    } else if (key == "gravity") {
      std::optional<float> g[3];
      if (value.IsArray() && value.Size() == 3)
        for (size_t c = 0; c < 3; ++c) g[c] = value[c].AsFloat();
      if (!g[0] || !g[1] || !g[2])
        error(value.Offset(), "\"gravity\" takes [x, y, z] in m/s^2, such as [0, -9.81, 0]");
      else
        settings.gravity = {*g[0], *g[1], *g[2]};
    } else if (key == "searchPaths") {
      bool ok = value.IsArray() && value.Size() > 0;
      for (size_t p = 0; ok && p < value.Size(); ++p) ok = value[p].IsString() && !value[p].Text().empty();
      if (!ok) {
        error(value.Offset(),
              "\"searchPaths\" takes an array of folder names relative to the content folder, such as [\".\"]");
        continue;
      }
      // Content stays in its folder: a path that is absolute or climbs out with ".." would index
      // and load files from anywhere.
      bool inside = true;
      // The normal form is what counts: "a/../b" becomes "b" and passes, while "a/../../b" becomes
      // "../b" and is refused. The root name test catches a Windows path like "C:maps", which
      // names a drive without being absolute. The loop runs on after a bad path so that each one
      // gets its own error.
      for (const JsonValue& p : value.Items()) {
        const std::filesystem::path folder(p.Text());
        const std::filesystem::path normal = folder.lexically_normal();
        if (folder.is_absolute() || folder.has_root_name() || (!normal.empty() && *normal.begin() == "..")) {
          error(p.Offset(), "search path " + Quoted(p.Text()) +
                                " leaves the content folder; give folders inside it, relative to it, such as \".\"");
          inside = false;
        }
      }
      if (!inside) continue;
      settings.searchPaths.clear();
      for (const JsonValue& p : value.Items()) settings.searchPaths.emplace_back(p.Text());
    } else {
      error(project->KeyOffset(i), "project settings have no key " + Quoted(key) + SuggestNames(key, kKeys, "keys"));
    }
  }
  if (errors.size() != before) return std::nullopt;
  return settings;
}

std::optional<ProjectSettings> LoadProjectSettings(const std::filesystem::path& file, ContentErrors& errors) {
  const std::string shown = ResourceStore::DisplayName(file);
  std::optional<std::string> text = ReadContentFile(file.string(), errors);
  if (!text) return std::nullopt;
  std::optional<JsonDocument> document = ParseContent(*text, shown, errors);
  if (!document) return std::nullopt;
  return ReadProjectSettings(*document, shown, errors);
}

void ApplyProjectSettings(const ProjectSettings& settings, Scene* scene) {
  // Without the reset, names from settings applied earlier would survive a shorter list. Naming
  // starts at 1 because the reader insists that layer 0 is "Default".
  Layers::Reset();
  for (size_t i = 1; i < settings.layers.size(); ++i) Layers::SetName(static_cast<int>(i), settings.layers[i]);
  if (scene) scene->GetClock().fixedDeltaTime = settings.physicsStepSeconds;
  // Assigned into the same object each time, so a reference from ActiveProjectSettings stays valid
  // and shows the new values.
  Active() = settings;
}

const ProjectSettings& ActiveProjectSettings() { return Active(); }

}  // namespace engine
