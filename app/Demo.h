#pragma once

namespace engine {
class Scene;
}

namespace ridgerun {
/// The engine demo scene shown until the game's own scenes exist.
void BuildDemo(engine::Scene& scene);
}  // namespace ridgerun
