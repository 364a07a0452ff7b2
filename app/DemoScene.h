#pragma once
// A scene that shows what the engine draws before the game exists: a sky with a sun, a hilly
// course profile, shapes with shadows, a spinning windmill (animation clips), exhaust and flame
// particles, a translucent ghost rider riding along, a dot-matrix sign, and an interface with
// read-outs, on-screen controls and a pulsing prompt. `ridgerun` shows it when no game is built; it lives
// beside the executable because it is a program of its own, not part of the engine.

namespace engine {
class Scene;
class TypeRegistry;
}  // namespace engine

namespace ridgerun {

struct DemoSceneOptions {
  /// The benchmark's load: about 20,000 triangles, 200 particles and a screen full of
  /// interface elements, with the same sun shadows.
  bool benchmarkLoad = false;
};

/// Builds the demo into an empty scene (objects, camera, sun, canvas and a small driver
/// behaviour that animates the read-outs).
void BuildDemoScene(engine::Scene& scene);
void BuildDemoScene(engine::Scene& scene, const DemoSceneOptions& options);

/// Adds the demo's own component types (app's RegisterTypes calls it).
void RegisterDemoTypes(engine::TypeRegistry& types);

}  // namespace ridgerun
