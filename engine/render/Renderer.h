#pragma once
// The scene's renderer: a scene system that advances animation players and particle systems in
// the animation phase and draws every camera's view, then the screen overlays (the user
// interface), in the render phase. Components register themselves when they wake.
//
// In the background nothing is drawn either; on low memory the GPU copies of meshes and textures
// are dropped (uploaded again when next drawn).
// With no graphics context (headless runs) nothing is drawn, but animations and particles still
// advance and every component keeps its state, so game logic and tests see the same values.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector.h"
#include "engine/render/Material.h"
#include "engine/render/Matrix4.h"
#include "engine/render/ShadowReach.h"
#include "engine/render/SpriteBatch.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"

namespace engine {

class Animation;
class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;
class GlRenderer;

enum class FogMode { None, Linear, Exponential, ExponentialSquared };

}  // namespace engine

RIDGERUN_ENUM_NAMES(engine::FogMode, {"None", engine::FogMode::None}, {"Linear", engine::FogMode::Linear},
                    {"Exponential", engine::FogMode::Exponential},
                    {"ExponentialSquared", engine::FogMode::ExponentialSquared})

namespace engine {

/// Scene-wide look: ambient light, sky, fog and shadows. Lives as long as the scene; changes
/// stay in force until changed again.
struct RenderSettings {
  Color ambientSkyColor{0.62f, 0.68f, 0.78f, 1.f};     ///< ambient light from above
  Color ambientGroundColor{0.38f, 0.35f, 0.32f, 1.f};  ///< ambient light from below
  float ambientIntensity = 1.f;                        ///< multiplier of both, >= 0
  /// The sky drawn behind everything (a procedural sky with "_Exposure" and
  /// "_AtmosphereThickness"); cameras clear to their background colour when it is empty.
  std::shared_ptr<Material> skybox = Material::ProceduralSky();
  /// The sun: lights the sky's sun spot and casts shadows. Empty: the brightest directional light.
  Ref<Light> sun;
  FogMode fog = FogMode::None;
  Color fogColor{0.75f, 0.8f, 0.88f, 1.f};
  float fogStart = 60.f;        ///< metres (linear)
  float fogEnd = 400.f;         ///< metres (linear)
  float fogDensity = 0.01f;     ///< per metre (exponential)
  float shadowDistance = 60.f;  ///< metres from the camera that receive shadows
  int shadowResolution = 1024;  ///< shadow map size in texels (256 to 4096)
  /// Draw the shadow lookup only where a shadow can fall (near a caster, or where a mesh shades
  /// itself); the picture is the same either way, this is what makes it cheap. Off: every receiver
  /// in the shadow map's reach looks it up (tests compare the two).
  bool limitShadowReceivers = true;
};

/// The parts of a drawn frame, in drawing order, as the renderer times them.
enum class RenderPass : uint8_t { Shadow, Clear, Opaque, Sky, Transparent, Particles, Overlay, Count };
inline constexpr int kRenderPassCount = static_cast<int>(RenderPass::Count);
/// "shadow", "clear", "opaque", "sky", "transparent", "particles", "overlay".
const char* RenderPassName(RenderPass pass);

/// What the last Render() did.
struct RenderStats {
  bool drew = false;  ///< false when there was no graphics context
  int drawCalls = 0;
  long long triangles = 0;        ///< every pass, the shadow map's included
  long long shadowTriangles = 0;  ///< of which drawn into the shadow map
  long long lookupTriangles = 0;  ///< of which drawn with the shadow map's lookup
  int particles = 0;
  int overlayQuads = 0;
  double prepareMs = 0.0;  ///< CPU time building the frame (culling, sorting, batching)
  double submitMs = 0.0;   ///< time spent in GL calls
  /// Main-thread time in each pass's GL calls, this frame.
  double passCpuMs[kRenderPassCount] = {};
  /// Each pass's time on the GPU (timer queries), from a frame two or three frames back, once
  /// known; all 0 while `gpuTimed` is false (no timer queries, or no result yet).
  double passGpuMs[kRenderPassCount] = {};
  bool gpuTimed = false;
};

class Renderer : public SceneSystem {
public:
  static constexpr int kSystemOrder = SystemOrder::kRender;
  explicit Renderer(Scene& scene);
  ~Renderer() override;

  /// The renderer of a scene, or nullptr when it has none yet.
  static Renderer* Of(Scene* scene) { return scene ? scene->GetSystem<Renderer>() : nullptr; }
  /// Called by components when they wake and when they are destroyed.
  template <class T>
  static void Attach(T& component) {
    if (Scene* s = component.GetScene()) s->template GetOrAddSystem<Renderer>().Register(&component);
  }
  template <class T>
  static void Detach(T& component) {
    if (Renderer* r = Of(component.GetScene())) r->Unregister(&component);
  }

  RenderSettings& Settings() { return m_settings; }
  const RenderSettings& Settings() const { return m_settings; }

  void Register(Camera* c);
  void Register(Light* l);
  void Register(MeshRenderer* m);
  void Register(ParticleSystem* p);
  void Register(Animation* a);
  void Unregister(Camera* c);
  void Unregister(Light* l);
  void Unregister(MeshRenderer* m);
  void Unregister(ParticleSystem* p);
  void Unregister(Animation* a);

  /// The active camera tagged "MainCamera", else the first active camera; nullptr without one.
  Camera* MainCamera() const;
  /// The settings' sun if active, else the brightest active directional light; nullptr without one.
  Light* Sun() const;
  /// Active cameras in drawing order.
  std::vector<Camera*> ActiveCameras() const;

  /// A screen overlay: called during Render() with the batch to fill and the screen size in
  /// pixels; overlays draw after every camera, lowest `order` first. Returns an id for RemoveOverlay.
  using OverlayFn = std::function<void(SpriteBatch&, Vector2 screenSize)>;
  int AddOverlay(int order, OverlayFn fn);
  void RemoveOverlay(int id);

  /// Screen size in pixels: the platform's drawable, else the scene input's screen size.
  Vector2 ScreenSize() const;
  const RenderStats& Stats() const { return m_stats; }

  void Animate(float deltaTime) override;
  void Render() override;

private:
  Scene& m_scene;
  RenderSettings m_settings;
  std::vector<Camera*> m_cameras;
  std::vector<Light*> m_lights;
  std::vector<MeshRenderer*> m_meshes;
  std::vector<ParticleSystem*> m_particles;
  std::vector<Animation*> m_animations;
  struct Overlay {
    int id;
    int order;
    OverlayFn fn;
  };
  std::vector<Overlay> m_overlays;
  int m_nextOverlay = 1;
  SpriteBatch m_batch;
  RenderStats m_stats;
  std::shared_ptr<GlRenderer> m_gl;  // GlRenderer::Shared
  int m_lifecycleListener = 0;
  uint64_t m_frame = 0;
  // This frame's shadow casters: their world boxes, and whether they reach the shadow map's edge
  // (see ShadowReach.h).
  struct Caster {
    Bounds box;
    bool nearEdge;
    const MeshRenderer* owner;
  };
  std::vector<Caster> m_casters;
  // Per renderer: which chunks of its mesh the mesh shades itself, for the mesh, its placement
  // and the sun's direction they were worked out for (`since`: the frame those were first seen).
  struct SelfShadow {
    uint64_t mesh = 0;
    uint32_t version = 0;
    Matrix4 model;
    Quaternion toLight;
    uint64_t since = 0;
    std::vector<bool> chunks;
  };
  std::unordered_map<const MeshRenderer*, SelfShadow> m_selfShadows;
  bool SelfShadowed(const MeshRenderer& r, const Matrix4& model, int chunk, Quaternion toLight);
};

}  // namespace engine
