#pragma once
// Starting the game scene: the title as a player meets it, or straight into a level through
// LoadLevel as the ride command, the ride tests and the ride benchmark do.

#include <string>

#include "game/flow/GameName.h"

namespace engine {
class ResourceStore;
class Scene;
}  // namespace engine

namespace game {

class MenuManager;

/// Loads the scene "Game" from `resources` into `scene` and makes its flow controller the
/// edition `edition` before its first frame (the edition set-up runs then). Returns the flow
/// controller, or nullptr with one line in `error` when the scene does not load or has none.
MenuManager* LoadGameScene(engine::Scene& scene, engine::ResourceStore& resources, GameName edition,
                           std::string& error);

/// Goes from the title straight to `LoadLevel(level)`: the title is hidden and the whole loading
/// routine runs ("LOADING", "Tap To Start", the tap, "3", "2", "1", "GO").
void StartRide(MenuManager& flow, int level);

/// The x of the object tagged "Finish", or NaN when there is none.
float FinishX(const engine::Scene& scene);

}  // namespace game
