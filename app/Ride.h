#pragma once
// The game scene of a run: the title (`ridgerun`) or a level loaded through LoadLevel
// (`ridgerun --ride [N | LevelN]`), for the run's edition, and the game's members of the trace.

#include <string>

#include "app/Options.h"
#include "game/flow/Edition.h"
#include "game/flow/GameName.h"

namespace engine {
class ResourceStore;
class Scene;
}  // namespace engine

namespace ridgerun {

/// The edition of a run: --edition's, else the build's (RIDGERUN_EDITION).
game::GameName RunEdition(const Options& options);

/// Loads the game scene for the run's edition into `scene`; for the ride command it then starts
/// LoadLevel(options.rideLevel). Returns false with one line in `error` when the content does not
/// load.
bool BuildGameScene(engine::Scene& scene, engine::ResourceStore& store, const Options& options, std::string& error);

/// The game's trace members:
///   ,"edition":"QuadCoast"                       the flow controller's edition (`edition`
///                                                without one)
///   ,"screens":[...],"labels":{...}              the flow's screens and labels (FlowTrace.h)
///   ,"vehicle":{"position":[X,Y,Z],"velocity":[X,Y,Z],"kind":"quad"}   the current vehicle's
///                                                body and the edition's kind ("motorbike" or
///                                                "quad"), or null
///   ,"ghost":{"position":[X,Y,Z]}                the ghost while one exists (advancing or
///                                                paused), else null
/// `edition` is the one written while no flow controller exists yet (the loading scene).
void AppendRideTrace(engine::Scene& scene, std::string& line, game::GameName edition = game::BuildEdition());

}  // namespace ridgerun
