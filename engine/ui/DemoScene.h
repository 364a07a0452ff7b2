#pragma once
// A scene that shows what the engine draws before the game exists: a sky with a sun, a hilly
// course profile, shapes with shadows, a spinning windmill (animation clips), exhaust and flame
// particles, a translucent ghost rider riding along, a dot-matrix sign, and an interface with
// read-outs, on-screen controls and a pulsing prompt. `ridgerun` shows it when no game is built.

namespace engine {

class Scene;

struct DemoSceneOptions {
  /// The benchmark's load: about 20,000 triangles, 200 particles and a screen full of
  /// interface elements, with the same sun shadows.
  bool benchmarkLoad = false;
};

/// Builds the demo into an empty scene (objects, camera, sun, canvas and a small driver
/// behaviour that animates the read-outs).
void BuildDemoScene(Scene& scene);
void BuildDemoScene(Scene& scene, const DemoSceneOptions& options);

}  // namespace engine
