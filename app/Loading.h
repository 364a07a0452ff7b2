#pragma once
// The program's list of scenes for a plain run: scene 0 is the loading screen ("Loading"), which
// loads scene 1, the game scene ("Game", its title first), in the background, and hands the run
// over to it.

#include <memory>
#include <string>
#include <vector>

#include "app/Options.h"

namespace engine {
class ResourceStore;
class Scene;
}  // namespace engine

namespace ridgerun {

/// Resource stores that scenes of the run were made from: kept until the scenes are gone.
using ContentStores = std::vector<std::unique_ptr<engine::ResourceStore>>;

/// Steps of the game scene's load done per frame.
inline constexpr int kLoadStepsPerFrame = 4;

/// Loads the loading scene into `scene` and lists the game scene as scene 1 (engine::SceneList),
/// to be built when the loading screen asks for it: the content of the run's edition opened, then
/// the game scene built for the edition. False with one line in `error`
/// when the loading scene does not load.
bool BuildLoadingScene(engine::Scene& scene, const Options& options, ContentStores& stores, std::string& error);

}  // namespace ridgerun
