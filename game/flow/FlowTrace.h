#pragma once
// The flow's part of the headless runner's per-frame trace line.

#include <string>

namespace engine {
class Scene;
}

namespace game {

/// Appends the flow's members to a trace line (the text so far ends in a member):
///   ,"screens":["_GameScreen1","_GameScreen2"]   the flow controller's screens and panels that
///                                                are visible (active in the hierarchy), in
///                                                field order;
///   ,"labels":{"Canvas/Game/Time":"00:12:34"}    every text label drawn now (enabled, on an
///                                                object active in the hierarchy), by object
///                                                path, in hierarchy order.
/// With no flow controller in `scene`, "screens" is an empty list.
void AppendFlowTrace(engine::Scene& scene, std::string& line);

}  // namespace game
