#pragma once
// The OpenGL side of the renderer: shaders, GPU copies of meshes and textures, the shadow map,
// and the drawing of one prepared frame. Internal to engine/render. Shaders use only what
// OpenGL 3.3 core and OpenGL ES 3.0 share; the version line is chosen at run time.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector.h"
#include "engine/render/Camera.h"
#include "engine/render/Matrix4.h"
#include "engine/render/Renderer.h"

namespace engine {

class Mesh;
class Material;
class SpriteBatch;
class Texture;

struct DrawItem {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  uint32_t submesh = 0;
  uint32_t firstIndex = 0;  ///< the run of the mesh's indices to draw: the submesh's, or the part
  uint32_t indexCount = 0;  ///< of it in view
  Matrix4 model;
  float normalMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  float distance = 0.f;  ///< from the camera, metres (sorting)
  bool receiveShadows = true;
};

struct ParticleInstance {
  float x = 0.f, y = 0.f, z = 0.f, size = 0.f;
  uint32_t rgba = 0;
  float spin = 0.f;
};

struct ParticleBatch {
  std::shared_ptr<Texture> texture;
  bool additive = false;
  std::vector<ParticleInstance> instances;
};

struct CameraPass {
  int viewport[4] = {0, 0, 1, 1};  ///< GL viewport: x, y from the bottom, width, height
  CameraClear clear = CameraClear::Sky;
  Color background;
  Matrix4 viewProj;
  Matrix4 invViewProj;
  Vector3 position, right, up;
  std::vector<DrawItem> opaque;
  std::vector<DrawItem> transparent;  ///< far to near
  std::vector<ParticleBatch> particles;
};

struct FrameData {
  Vector2 screen;
  std::vector<CameraPass> passes;
  bool hasSun = false;
  Vector3 sunDirection{0.f, 1.f, 0.f};  ///< toward the sun
  Color sunColor = Color::Black();      ///< intensity applied
  bool shadows = false;
  bool softShadows = true;
  float shadowStrength = 0.8f;
  int shadowResolution = 1024;
  Matrix4 lightViewProj;
  std::vector<DrawItem> shadowCasters;
  Color ambientSky, ambientGround;  ///< intensity applied
  const Material* sky = nullptr;
  FogMode fog = FogMode::None;
  Color fogColor;
  float fogStart = 0.f, fogEnd = 1.f, fogDensity = 0.f;
  struct PointLight {
    Vector3 position;
    float range = 1.f;
    Color color;  ///< intensity applied
  };
  std::vector<PointLight> points;  ///< at most 4 are used
  const SpriteBatch* overlay = nullptr;
};

class GlRenderer {
public:
  /// Compiles the shaders in the current context; check Ok().
  explicit GlRenderer(bool gles);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  /// The backend every scene's renderer draws with: the live one when it was made in the current
  /// context for the same profile, else a new one. Sharing it keeps the shaders compiled and the
  /// meshes and textures uploaded when one scene hands over to the next (the loading screen to
  /// the game), which a software driver pays dearly for.
  static std::shared_ptr<GlRenderer> Shared(bool gles);

  bool Ok() const;
  /// The platform's context generation this backend was made in.
  uint64_t Generation() const;
  /// Forgets the GL objects without deleting them (their context is gone).
  void Abandon();
  /// Deletes the GPU copies of every mesh and texture (they are uploaded again when next drawn);
  /// returns how many there were. Needs this backend's context current.
  size_t DropUploads();

  /// Draws the frame into the default framebuffer; adds draw calls and triangles to `stats`.
  void Draw(const FrameData& frame, RenderStats& stats);

private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
