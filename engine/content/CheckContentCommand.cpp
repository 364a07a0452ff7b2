#include "engine/content/CheckContentCommand.h"

#include <algorithm>
#include <set>
#include <system_error>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/content/ProjectSettings.h"
#include "engine/content/ResourceStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectStore.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// One file, as the game would read it. Templates go through the store by name, so the faults
// of a template used by others are found (and reported) once.
void CheckFile(const fs::path& file, const fs::path& projectFile, ResourceStore& store,
               std::set<std::string>& namesSeen) {
  ContentErrors errors;
  const std::string shown = ResourceStore::DisplayName(file);
  std::error_code ec;
  if (fs::equivalent(file, projectFile, ec)) return;  // read first, on its own
  std::optional<std::string> text = ReadContentFile(file.string(), errors);
  std::optional<JsonDocument> doc = text ? ParseContent(*text, shown, errors) : std::nullopt;
  if (doc) {
    const std::string name = file.stem().string();
    switch (DetectContentKind(*doc, shown, errors)) {
      case ContentFileKind::Template: {
        std::string problem;
        const std::optional<fs::path> found = store.FindFile(name, {".json"}, problem);
        if (found && fs::equivalent(*found, file, ec)) {
          // Read again through the store's cache: a template that others use (and so were
          // loaded already) is checked, and its faults reported, once.
          store.LookUpTemplate(name, ResourceStore::TemplateUse::Reference);
        } else {
          if (!found && namesSeen.insert(name).second) errors.push_back({shown, {1, 1}, "", problem});
          Template hidden(name);  // shadowed by a file of an earlier folder: still check it
          (void)LoadTemplateInto(*doc, shown, hidden, store, errors);  // its faults are in `errors`
        }
        break;
      }
      case ContentFileKind::Scene: {
        ObjectStore scratch(nullptr);                               // not live: nothing runs while checking
        (void)CheckSceneInto(*doc, shown, scratch, store, errors);  // its faults are in `errors`
        break;
      }
      case ContentFileKind::Project:
        (void)ReadProjectSettings(*doc, shown, errors);
        break;
      case ContentFileKind::Unknown:
        break;
    }
  }
  store.AddErrors(errors);
}

}  // namespace

int RunCheckContentCommand(const std::string& dirArg, std::ostream& out, std::ostream& err) {
  const fs::path dir = dirArg.empty() ? fs::path("content") : fs::path(dirArg);
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    err << "check-content: " << dir.string()
        << " is not a folder; give the content folder, such as: ridgerun check-content content\n";
    return 2;
  }
  ContentErrors projectErrors;
  const fs::path projectFile = dir / "project.json";
  ProjectSettings settings;
  if (!fs::exists(projectFile, ec)) {
    projectErrors.push_back(
        {ResourceStore::DisplayName(projectFile),
         {1, 1},
         "",
         "missing: the content folder needs project.json with its layer names (see docs/content-format.md)"});
  } else if (std::optional<ProjectSettings> loaded = LoadProjectSettings(projectFile, projectErrors)) {
    settings = *loaded;
  }
  ApplyProjectSettings(settings, nullptr);

  ResourceStore store(settings.SearchFolders(dir));
  store.AddErrors(projectErrors);
  std::set<std::string> namesSeen;
  const std::vector<fs::path> files = store.AllContentFiles();
  for (const fs::path& file : files) CheckFile(file, projectFile, store, namesSeen);

  // Each setting's own folder (settings/<setting>/) is read first by the editions of that setting:
  // its files are checked the way those editions see them.
  ContentErrors settingErrors;
  size_t settingFiles = 0;
  std::vector<fs::path> settingFolders;
  for (const auto& entry : fs::directory_iterator(dir / "settings", ec))
    if (entry.is_directory()) settingFolders.push_back(entry.path());
  std::sort(settingFolders.begin(), settingFolders.end());
  for (const fs::path& folder : settingFolders) {
    ResourceStore settingStore(settings.SearchFolders(dir, folder));
    std::set<std::string> settingNames;
    for (const fs::path& file : settingStore.AllContentFiles()) {
      if (!file.lexically_normal().string().starts_with(folder.lexically_normal().string())) continue;
      CheckFile(file, projectFile, settingStore, settingNames);
      ++settingFiles;
    }
    settingErrors.insert(settingErrors.end(), settingStore.Errors().begin(), settingStore.Errors().end());
  }
  store.AddErrors(settingErrors);

  std::set<std::string> faultyFiles;
  for (const ContentError& e : store.Errors()) {
    err << e.Format() << "\n";
    faultyFiles.insert(e.file);
  }
  const size_t count = store.Errors().size();
  if (count == 0) {
    out << "check-content: " << files.size() + settingFiles << " files in " << dir.string() << ", no errors\n";
    return 0;
  }
  out << "check-content: " << count << (count == 1 ? " error" : " errors") << " in " << faultyFiles.size()
      << (faultyFiles.size() == 1 ? " file" : " files") << " (" << files.size() + settingFiles << " files checked)\n";
  return 1;
}

}  // namespace engine
