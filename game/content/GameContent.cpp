/*
 * Opens the content folder for a run and answers which courses it holds and whether they can be
 * ridden. OpenContent registers the loaders and sounds, reads the project settings and returns the
 * resource store, which the other functions take. CourseNames picks the courses out of the store's
 * templates, FindCourse looks a name up, and FindRideableCourse also loads the template to see its
 * root's tag. CheckCourseContents opens a store of its own without a scene and walks each course's
 * objects.
 */
#include "game/content/GameContent.h"

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/content/AssetLoaders.h"
#include "engine/content/ContentError.h"
#include "engine/content/ProjectSettings.h"
#include "engine/content/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectStore.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "engine/spline/SplinePath.h"
#include "game/content/GameSounds.h"
#include "game/contract/CourseContract.h"
#include "game/courses/SceneryKit.h"

namespace game {

// The clip loader keeps its own copy of contentDir, since it is called long after this function
// has returned. Failures come back as text in `error`, not as exceptions thrown here.
void RegisterContentAssets(const std::filesystem::path& contentDir) {
  engine::AssetLoaders::Register(
      std::string(engine::AudioClip::kAssetKind), {},
      [contentDir](const engine::AssetRequest& r, std::string& error) -> std::shared_ptr<void> {
        engine::AudioClipResult clip = engine::AudioClipLibrary::Resolve(r.name, contentDir);
        if (!clip) error = clip.error;
        return clip.clip;
      });
  // A setting's scenery kit (content/scenery/<Setting>.kit), read when a level names it.
  engine::AssetLoaders::Register<SceneryKit>(
      {".kit"}, [](const engine::AssetRequest& r, std::string& error) -> std::shared_ptr<SceneryKit> {
        // Only the first fault of a kit reaches the caller, as `error` holds one message; a kit
        // that fails without a fault gets a general one.
        std::vector<CourseFault> faults;
        std::optional<SceneryKit> kit = LoadSceneryKit(r.path, faults);
        if (!kit) {
          error = faults.empty() ? "cannot be read" : FormatCourseFault(r.path.filename().string(), faults.front());
          return nullptr;
        }
        return std::make_shared<SceneryKit>(std::move(*kit));
      });
  LoadGameSounds(contentDir);
}

std::unique_ptr<engine::ResourceStore> OpenContent(const std::filesystem::path& contentDir, engine::Scene* scene,
                                                   std::string& error, const std::string& setting) {
  RegisterContentAssets(contentDir);
  // Must follow RegisterContentAssets: loading the sounds refills the music recipes and sets the
  // menu music back to the default.
  RegisterMusic(setting);
  engine::ContentErrors errors;
  const auto settings = engine::LoadProjectSettings(contentDir / "project.json", errors);
  if (!settings) {
    error = errors.empty() ? "cannot read " + (contentDir / "project.json").string() : errors.front().Format();
    return nullptr;
  }
  engine::ApplyProjectSettings(*settings, scene);
  std::filesystem::path settingFolder;
  if (!setting.empty()) {
    // For "coast2" this is settings/coast2 under the content folder. The error code keeps a failed
    // look from throwing, and the cleared path then stands for no such folder.
    settingFolder = contentDir / "settings" / setting;
    std::error_code ec;
    // Without one the shared courses serve; the first level load says so (MenuManager).
    if (!std::filesystem::is_directory(settingFolder, ec)) settingFolder.clear();
  }
  auto resources = std::make_unique<engine::ResourceStore>(settings->SearchFolders(contentDir, settingFolder));
  if (scene) resources->ProvideTo(*scene);
  return resources;
}

namespace {

// Visits the object itself before its children, so a caller that wants only what lies below must
// skip the first visit.
void Walk(engine::Transform& t, const std::function<void(engine::GameObject&)>& visit) {
  visit(t.GetGameObject());
  for (engine::Transform* child : t.Children()) Walk(*child, visit);
}

// Follows each component's type up through its bases, so a class derived from the named one counts
// too. Matching by name spares this file the component's header.
bool HasComponent(const engine::GameObject& o, std::string_view typeName) {
  for (const auto& c : o.Components())
    for (const engine::TypeInfo* t = &c->GetType(); t; t = t->base)
      if (t->name == typeName) return true;
  return false;
}

}  // namespace

// Sorting by number puts Level2 before Level10, which sorting by text would not. Names with equal
// numbers, such as Level01 and Level1, fall back to the order of their text.
std::vector<std::string> CourseNames(const engine::ResourceStore& store) {
  std::vector<std::pair<long, std::string>> numbered;
  constexpr std::string_view kPrefix = CourseContract::kLevelPrefix;
  for (const std::string& name : store.Names({".json"})) {
    // The size test drops a bare "Level", so the digits below are never empty.
    if (name.size() <= kPrefix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0) continue;
    const std::string digits = name.substr(kPrefix.size());
    // Six digits at most keep std::stol within range, so it cannot throw; "Level3b" fails on its
    // last character.
    if (digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    numbered.emplace_back(std::stol(digits), name);
  }
  std::sort(numbered.begin(), numbered.end());
  std::vector<std::string> names;
  names.reserve(numbered.size());
  for (auto& n : numbered) names.push_back(std::move(n.second));
  return names;
}

bool FindCourse(const engine::ResourceStore& store, int level, std::string& error) {
  return FindCourse(store, CourseContract::LevelTemplate(level), error);
}

// Looks among all .json templates, not just the numbered courses, so a vehicle's name succeeds
// here; FindRideableCourse is what turns it away. The suggestions in `error` do come from the
// courses alone.
bool FindCourse(const engine::ResourceStore& store, const std::string& name, std::string& error) {
  const std::vector<std::string> templates = store.Names({".json"});
  if (std::find(templates.begin(), templates.end(), name) != templates.end()) return true;
  const std::vector<std::string> courses = CourseNames(store);
  error = "no course " + engine::Quoted(name) + " in the content" +
          (courses.empty() ? std::string(" (it holds no course)") : engine::SuggestNames(name, courses, "courses"));
  return false;
}

bool FindRideableCourse(engine::ResourceStore& store, const std::string& name, std::string& error) {
  if (!FindCourse(store, name, error)) return false;
  // Log output to stderr is off only while the template loads, so that the caller's one line in
  // `error` is what gets shown. A template that does not load is refused below as well.
  engine::Log::SetStderr(false);
  const engine::Template* t = store.GetTemplate(name);
  engine::Log::SetStderr(true);
  if (t && t->Root().CompareTag(CourseContract::kLevelTag)) return true;
  error = engine::Quoted(name) + " is not a course: its template's root is not tagged \"" +
          std::string(CourseContract::kLevelTag) + "\"" + engine::SuggestNames(name, CourseNames(store), "courses");
  return false;
}

// The store is opened without a scene, so nothing is applied to a running one.
int CheckCourseContents(const std::filesystem::path& contentDir, std::ostream& err) {
  std::string error;
  engine::Log::SetStderr(false);
  auto store = OpenContent(contentDir, nullptr, error);
  engine::Log::SetStderr(true);
  if (!store) return 0;  // the content check reports the project file
  int faults = 0;
  for (const std::string& course : CourseNames(*store)) {
    std::string problem;
    const auto file = store->FindFile(course, {".json"}, problem);
    engine::Log::SetStderr(false);
    engine::Template* t = store->GetTemplate(course);
    engine::Log::SetStderr(true);
    if (!file || !t) continue;
    const std::string where = engine::ResourceStore::DisplayName(*file) + ": course \"" + course + "\" ";
    // Writing and counting go together, so the number returned matches the lines written.
    auto fault = [&](const std::string& what) {
      err << where << what << "\n";
      ++faults;
    };
    bool start = false, finish = false, spline = false;
    std::map<std::string, int> checkpoints;
    Walk(t->Root().GetTransform(), [&](engine::GameObject& o) {
      // The root is left out: the start, finish, spline and checkpoints must be objects below it.
      if (&o == &t->Root()) return;
      if (o.Name() == CourseContract::kStartPosition) start = true;
      if (o.Tag() == CourseContract::kFinishTag) finish = true;
      // The name and the component must be on the same object; a SplinePath on a child of
      // "CameraSpline" does not count.
      if (o.Name() == CourseContract::kCameraSpline && o.GetComponent<engine::SplinePath>()) spline = true;
      if (HasComponent(o, "CheckPointController")) ++checkpoints[o.Name()];
    });
    if (!start) fault("has no object named \"StartPosition\"; add one where the vehicle starts");
    if (!finish) fault("has no object tagged \"Finish\"; tag the finish gate's trigger \"Finish\"");
    if (!spline) fault("has no \"CameraSpline\" object with a SplinePath; the chase camera rides along it");
    // One fault per repeated name, however often it occurs: three named "A" and one "B" give a
    // single line with the count 3. The map keeps the lines in order of name.
    for (const auto& [name, count] : checkpoints)
      if (count > 1)
        fault("has " + std::to_string(count) + " checkpoints named \"" + name +
              "\"; a checkpoint is stored by name, so give each its own");
  }
  return faults;
}

}  // namespace game
