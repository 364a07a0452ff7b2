#include "app/Loading.h"

#include "app/Paths.h"
#include "app/Ride.h"
#include "engine/content/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoading.h"
#include "engine/store/Store.h"
#include "game/content/GameContent.h"
#include "game/flow/Edition.h"

namespace ridgerun {
namespace {

constexpr int kLoadingSceneIndex = 0;
constexpr int kGameSceneIndex = 1;

// The load of the game scene: open its content, then build the scene, which reads what the title
// needs as it goes. The courses, vehicles and course objects are read when a level first needs
// them, behind that level's own loading screen, so the title comes up as soon as it can.
std::unique_ptr<engine::AsyncSceneLoad> GameSceneLoad(const Options& options, ContentStores& stores,
                                                      engine::Store* progress) {
  auto prepare = [&options, &stores, progress](std::unique_ptr<engine::Scene>& target,
                                               std::vector<engine::AsyncSceneLoad::Step>& steps) {
    target = std::make_unique<engine::Scene>();
    // The game scene keeps the progress the loading scene was handed.
    if (progress) target->Services().Provide<engine::Store>(*progress);
    std::string error;
    auto store = game::OpenContent(ContentDir(), target.get(), error, game::SettingName(RunEdition(options)));
    if (!store) {
      engine::Log::Warning("scene", "the game scene cannot load: " + error);
      return false;
    }
    // The loading scene's store reads the same folders: the game scene uses it too, so that what
    // both show (the fonts, the interface's pictures) is read and held once.
    engine::ResourceStore* resources = store.get();
    if (!stores.empty() && stores.front()->SearchPaths() == store->SearchPaths()) {
      resources = stores.front().get();
      store.reset();
    } else {
      stores.push_back(std::move(store));
    }
    steps.push_back([resources, &options](engine::Scene& scene) {
      std::string why;
      if (BuildGameScene(scene, *resources, options, why)) return true;
      engine::Log::Warning("scene", why);
      return false;
    });
    return true;
  };
  return std::make_unique<engine::AsyncSceneLoad>(prepare, kLoadStepsPerFrame);
}

}  // namespace

bool BuildLoadingScene(engine::Scene& scene, const Options& options, ContentStores& stores, std::string& error) {
  auto store = game::OpenContent(ContentDir(), &scene, error, game::SettingName(RunEdition(options)));
  if (!store) return false;
  if (!store->LoadScene("Loading", scene)) {
    error = "the loading scene does not load (run ridgerun check-content to see why)";
    return false;
  }
  stores.push_back(std::move(store));
  engine::SceneList::Clear();
  engine::SceneList::Add(kLoadingSceneIndex, "Loading", {});
  engine::Store* progress = engine::FindService<engine::Store>(&scene);
  engine::SceneList::Add(kGameSceneIndex, "Game",
                         [&options, &stores, progress] { return GameSceneLoad(options, stores, progress); });
  return true;
}

}  // namespace ridgerun
