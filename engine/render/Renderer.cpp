#include "engine/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <optional>

#include "engine/core/AppLifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/Animation.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ShadowReach.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {

// Ignores null and repeats. Appending keeps registration order, which later decides the fallback
// main camera, ties between suns and which point lights are used.
template <class T>
void AddUnique(std::vector<T*>& list, T* item) {
  if (item && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T>
void RemoveItem(std::vector<T*>& list, T* item) {
  std::erase(list, item);
}

// The object-to-world matrix, composed up the parent chain (exact for any scale and rotation).
Matrix4 WorldMatrix(const Transform& t) {
  const Matrix4 local = Matrix4::TRS(t.LocalPosition(), t.LocalRotation(), t.LocalScale());
  // The parent's matrix stands on the left so that it applies after the local one. Nothing is
  // cached: each call walks up to the root.
  return t.Parent() ? WorldMatrix(*t.Parent()) * local : local;
}

// Normals need the inverse transpose to stay perpendicular under uneven scale: a scale of (2, 1,
// 1) multiplies their x by 0.5. The result is not normalised.
void NormalMatrix(const Matrix4& model, float out[9]) {
  const Matrix4 inv = model.Inverse();
  // (M^-1)^T, upper 3 x 3, column-major.
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[c * 3 + r] = inv.At(c, r);
}

// A box transformed by a matrix, as the box around the result.
Bounds TransformBounds(const Bounds& b, const Matrix4& m) {
  const Vector3 c = m.MultiplyPoint3x4(b.Center());
  const Vector3 e = b.Size() * 0.5f;
  Vector3 ext;
  // Absolute values add up the largest reach of the box along each world axis. A half size of (1,
  // 1, 1) turned 45 degrees about z becomes about (1.41, 1.41, 1), so the new box may be looser
  // than the shape but never cuts it.
  for (int r = 0; r < 3; ++r)
    ext[r] = std::fabs(m.At(r, 0)) * e.x + std::fabs(m.At(r, 1)) * e.y + std::fabs(m.At(r, 2)) * e.z;
  return {c - ext, c + ext};
}

// The six clip planes of a view-projection matrix, with normals pointing inwards. They are not
// normalised, because Visible needs only the sign of a distance.
struct Frustum {
  float planes[6][4];
  explicit Frustum(const Matrix4& vp) {
    for (int i = 0; i < 6; ++i) {
      const int row = i / 2;
      const float sign = (i % 2) ? -1.f : 1.f;
      // Rows pair up by axis: i = 0 gives w + x >= 0 and i = 1 gives w - x >= 0, then the same for
      // y and z.
      for (int k = 0; k < 4; ++k) planes[i][k] = vp.At(3, k) + sign * vp.At(row, k);
    }
  }
  bool Visible(const Bounds& b) const {
    for (const auto& p : planes) {
      // Picks the box corner farthest along the plane's normal; if even that lies behind, the
      // whole box does. The test errs towards visible: a box outside near a frustum corner can
      // still pass.
      const Vector3 v{p[0] >= 0 ? b.max.x : b.min.x, p[1] >= 0 ? b.max.y : b.min.y, p[2] >= 0 ? b.max.z : b.min.z};
      if (p[0] * v.x + p[1] * v.y + p[2] * v.z + p[3] < 0.f) return false;
    }
    return true;
  }
};

bool Live(const Component* c) { return c && c->IsActiveAndEnabled(); }

// What counts as out of view for the per-frame work of particles: at least this wide a view
// (phones are up to 2.4 times as wide as high), and this much room around each system, metres.
constexpr float kCullAspect = 2.4f;
constexpr float kCullMargin = 2.f;

}  // namespace

const char* RenderPassName(RenderPass pass) {
  // Names are looked up by enum value, so they must follow the order of RenderPass; the assertion
  // checks only their number.
  static constexpr const char* kNames[] = {"shadow", "clear", "opaque", "sky", "transparent", "particles", "overlay"};
  static_assert(std::size(kNames) == size_t(kRenderPassCount));
  const size_t i = static_cast<size_t>(pass);
  return i < std::size(kNames) ? kNames[i] : "?";
}

Renderer::Renderer(Scene& scene) : m_scene(scene) {
  // Short of memory: the GPU copies of meshes and textures go; what is drawn next is uploaded again.
  m_lifecycleListener = AppLifecycle::AddListener(AppLifecycle::kOrderCaches, [this](AppEvent e) {
    if (e != AppEvent::LowMemory || !m_gl) return;
    Platform* platform = Platform::Current();
    // GPU copies are dropped only while the context they were made in is still the current one;
    // after a change, Render replaces the whole GL renderer instead.
    if (platform && platform->HasGraphics() && m_gl->Generation() == Platform::GraphicsGeneration()) {
      const size_t dropped = m_gl->DropUploads();
      Log::Write(LogLevel::Info, "[render] dropped " + std::to_string(dropped) + " GPU copies of meshes and textures");
    }
  });
}

// The listener captures `this`, so it must not outlive the renderer.
Renderer::~Renderer() { AppLifecycle::RemoveListener(m_lifecycleListener); }

void Renderer::Register(Camera* c) { AddUnique(m_cameras, c); }
void Renderer::Register(Light* l) { AddUnique(m_lights, l); }
void Renderer::Register(MeshRenderer* m) { AddUnique(m_meshes, m); }
void Renderer::Register(ParticleSystem* p) { AddUnique(m_particles, p); }
void Renderer::Register(Animation* a) { AddUnique(m_animations, a); }
void Renderer::Unregister(Camera* c) { RemoveItem(m_cameras, c); }
void Renderer::Unregister(Light* l) { RemoveItem(m_lights, l); }
void Renderer::Unregister(MeshRenderer* m) {
  RemoveItem(m_meshes, m);
  m_selfShadows.erase(m);
}

bool Renderer::SelfShadowed(const MeshRenderer& r, const Matrix4& model, int chunk, Quaternion toLight) {
  const Mesh* mesh = r.mesh.get();
  if (chunk < 0 || !mesh) return true;
  const auto [it, fresh] = m_selfShadows.try_emplace(&r);
  SelfShadow& s = it->second;
  const bool same = s.mesh == mesh->GpuId() && s.version == mesh->Version() && s.toLight == toLight &&
                    std::equal(std::begin(s.model.m), std::end(s.model.m), std::begin(model.m));
  if (!same) {
    s = {mesh->GpuId(), mesh->Version(), model, toLight, m_frame, {}};
    if (!fresh) return true;
  }
  // Worked out when the mesh is first seen, then again only once it has stood still for a frame:
  // one that keeps moving keeps the lookup.
  if (s.chunks.empty() && (fresh || s.since < m_frame)) {
    bool bothSides = false;
    for (const auto& m : r.materials) bothSides = bothSides || (m && m->doubleSided);
    s.chunks = SelfShadowedChunks(*mesh, model, toLight, bothSides);
    if (s.chunks.empty()) s.chunks.push_back(true);  // a mesh without chunks: keep the lookup
  }
  return s.chunks.empty() || size_t(chunk) >= s.chunks.size() || s.chunks[size_t(chunk)];
}
void Renderer::Unregister(ParticleSystem* p) { RemoveItem(m_particles, p); }
void Renderer::Unregister(Animation* a) { RemoveItem(m_animations, a); }

std::vector<Camera*> Renderer::ActiveCameras() const {
  std::vector<Camera*> out;
  for (Camera* c : m_cameras)
    if (Live(c)) out.push_back(c);
  // Lower depth comes first, and the stable sort keeps cameras of equal depth in registration
  // order.
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

// The first live camera tagged MainCamera wins, else the first live one; depth plays no part.
Camera* Renderer::MainCamera() const {
  Camera* first = nullptr;
  for (Camera* c : m_cameras) {
    if (!Live(c)) continue;
    if (c->GetGameObject().CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

Light* Renderer::Sun() const {
  // A live light named in the settings wins whatever its type or brightness. Otherwise the
  // brightest directional light is taken, and the first registered on a tie.
  if (Light* s = m_settings.sun.Get(); Live(s)) return s;
  Light* best = nullptr;
  for (Light* l : m_lights)
    if (Live(l) && l->type == LightType::Directional && (!best || l->intensity > best->intensity)) best = l;
  return best;
}

int Renderer::AddOverlay(int order, OverlayFn fn) {
  const int id = m_nextOverlay++;
  m_overlays.push_back({id, order, std::move(fn)});
  std::stable_sort(m_overlays.begin(), m_overlays.end(),
                   [](const Overlay& a, const Overlay& b) { return a.order < b.order; });
  return id;
}

void Renderer::RemoveOverlay(int id) {
  std::erase_if(m_overlays, [id](const Overlay& o) { return o.id == id; });
}

Vector2 Renderer::ScreenSize() const {
  // Without an open window the size comes from the scene's input, so code that asks still gets an
  // answer when headless.
  if (Platform* p = Platform::Current(); p && p->IsOpen()) return p->DrawableSize();
  return m_scene.Input().ScreenSize();
}

void Renderer::Animate(float dt) {
  // What no camera can see costs little: the main camera's view at the screen's shape (or wider)
  // is tested against each animation's and particle system's reach.
  std::optional<Frustum> view;
  if (const Camera* cam = MainCamera()) {
    const Vector2 screen = ScreenSize();
    const float aspect = screen.y >= 1.f ? std::max(screen.x / screen.y, kCullAspect) : kCullAspect;
    view.emplace(cam->ProjectionMatrix(aspect) * cam->ViewMatrix());
  }
  auto inView = [&view](Vector3 c, float r) {
    r += kCullMargin;
    return !view || view->Visible({c - Vector3{r, r, r}, c + Vector3{r, r, r}});
  };
  // Copies: a finished particle system may deactivate or destroy its object while we iterate.
  // An animation out of view moves its times on unposed, unless what it moves carries physics.
  const std::vector<Animation*> animations = m_animations;
  for (Animation* a : animations)
    if (Live(a)) a->Advance(dt, !view || a->MovesPhysics() || inView(a->GetTransform().Position(), a->Reach()));
  const std::vector<ParticleSystem*> particles = m_particles;
  for (ParticleSystem* p : particles) {
    if (!Live(p)) continue;
    if (p->simulationSpace == SimulationSpace::Local || inView(p->ReachCenter(), p->ReachRadius()))
      p->Simulate(dt);
    else
      p->SimulateOffScreen(dt);
  }
}

void Renderer::Render() {
  using clock = std::chrono::steady_clock;
  const auto t0 = clock::now();
  m_stats = {};
  Platform* platform = Platform::Current();
  if (!platform || !platform->HasGraphics()) return;  // headless: state only
  if (AppLifecycle::InBackground()) return;           // a phone may have taken the surface away
  if (m_gl && m_gl->Generation() != Platform::GraphicsGeneration()) {
    m_gl->Abandon();
    m_gl.reset();
  }
  if (!m_gl) {
    m_gl = GlRenderer::Shared(platform->IsGles());
    if (!m_gl->Ok()) Log::Error("render", "the renderer's shaders failed to build; nothing will be drawn");
  }
  if (!m_gl->Ok()) return;

  FrameData f;
  ++m_frame;
  m_casters.clear();
  f.screen = platform->DrawableSize();
  if (f.screen.x < 1.f || f.screen.y < 1.f) return;

  // Lighting.
  const float ambient = std::max(m_settings.ambientIntensity, 0.f);
  f.ambientSky = m_settings.ambientSkyColor * ambient;
  f.ambientGround = m_settings.ambientGroundColor * ambient;
  f.sky = m_settings.skybox.get();
  f.fog = m_settings.fog;
  f.fogColor = m_settings.fogColor;
  f.fogStart = m_settings.fogStart;
  f.fogEnd = m_settings.fogEnd;
  f.fogDensity = m_settings.fogDensity;
  Light* sun = Sun();
  if (sun) {
    f.hasSun = true;
    f.sunDirection = -(sun->GetTransform().Forward().Normalized());
    f.sunColor = sun->color * std::max(sun->intensity, 0.f);
  }
  for (Light* l : m_lights)
    if (Live(l) && l->type == LightType::Point && f.points.size() < 4)
      f.points.push_back({l->GetTransform().Position(), l->range, l->color * std::max(l->intensity, 0.f)});

  // Per-renderer world matrices, once per frame.
  struct Visible {
    MeshRenderer* r;
    Matrix4 model;
    Bounds bounds;
  };
  std::vector<Visible> visible;
  visible.reserve(m_meshes.size());
  for (MeshRenderer* r : m_meshes) {
    if (Live(r)) r->EnsureBuilt();
    if (!Live(r) || !r->mesh || r->mesh->Indices().empty() || r->materials.empty()) continue;
    const Matrix4 model = WorldMatrix(r->GetTransform());
    visible.push_back({r, model, TransformBounds(r->mesh->LocalBounds(), model)});
  }
  // Whether the sun's shadow can fall on a receiver's box (a chunk of its mesh, or -1 for the
  // whole mesh): another caster's box reaches it, or its own mesh shades it (see ShadowReach.h).
  Quaternion toLight;
  Vector3 lightTravel;
  float reach = 0.f;  // metres: the filtered lookup reads two texels around its point
  auto shadowReaches = [&](const Visible& v, int chunk, const Bounds& bounds) {
    if (!m_settings.limitShadowReceivers) return true;
    bool self = false;
    for (const Caster& c : m_casters) {
      const bool reaches = c.nearEdge || CanShade(c.box, bounds, lightTravel, reach);
      if (c.owner != v.r) {
        if (reaches) return true;
      } else {
        self = self || reaches;
      }
    }
    return self && SelfShadowed(*v.r, v.model, chunk, toLight);
  };
  // A renderer's draw items, one per material slot, each the run of its submesh that `frustum`
  // sees: a mesh cut into several chunks (a long course) draws only the chunks in view, runs of
  // neighbouring ones as one draw. With `receivers`, a run also ends where the chunks leave or
  // enter that region, and runs outside it receive no shadows.
  // With `eye`, a renderer's cull distance also drops the chunks farther than it from the eye.
  // `add` takes the item and the world box around its run.
  auto itemsOf = [&](const Visible& v, const Frustum& frustum, const Frustum* receivers, const Vector3* eye,
                     auto&& add) {
    const float cullDistance = eye ? v.r->cullDistance : 0.f;
    const Mesh& mesh = *v.r->mesh;
    const auto& subs = mesh.Submeshes();
    const auto& chunks = mesh.Chunks();
    const bool chunked = chunks.size() > subs.size();
    for (size_t slot = 0; slot < v.r->materials.size(); ++slot) {
      const Material* m = v.r->materials[slot].get();
      if (!m || subs.empty()) continue;
      DrawItem d;
      d.mesh = v.r->mesh.get();
      d.material = m;
      d.submesh = uint32_t(std::min(slot, subs.size() - 1));
      d.model = v.model;
      d.receiveShadows = v.r->receiveShadows;
      const bool receives = d.receiveShadows;
      if (!chunked) {
        if (receivers && receives) d.receiveShadows = receivers->Visible(v.bounds) && shadowReaches(v, -1, v.bounds);
        d.firstIndex = subs[d.submesh].firstIndex;
        d.indexCount = subs[d.submesh].indexCount;
        add(d, v.bounds);
        continue;
      }
      d.indexCount = 0;
      Bounds run;
      for (size_t ci = 0; ci < chunks.size(); ++ci) {
        const Mesh::Chunk& c = chunks[ci];
        if (c.submesh != d.submesh) continue;
        const Bounds bounds = TransformBounds(c.bounds, v.model);
        bool seen = frustum.Visible(bounds);
        if (seen && cullDistance > 0.f) {
          const Vector3 nearest{std::clamp(eye->x, bounds.min.x, bounds.max.x),
                                std::clamp(eye->y, bounds.min.y, bounds.max.y),
                                std::clamp(eye->z, bounds.min.z, bounds.max.z)};
          seen = (nearest - *eye).SqrMagnitude() < cullDistance * cullDistance;
        }
        const bool shaded =
            seen && receives && (!receivers || (receivers->Visible(bounds) && shadowReaches(v, int(ci), bounds)));
        if (seen && d.indexCount > 0 && d.firstIndex + d.indexCount == c.firstIndex && d.receiveShadows == shaded) {
          d.indexCount += c.indexCount;  // runs on from the chunk before
          run = {Vector3::Min(run.min, bounds.min), Vector3::Max(run.max, bounds.max)};
          continue;
        }
        if (d.indexCount > 0) add(d, run);
        d.indexCount = 0;
        if (seen) {
          d.firstIndex = c.firstIndex;
          d.indexCount = c.indexCount;
          d.receiveShadows = shaded;
          run = bounds;
        }
      }
      if (d.indexCount > 0) add(d, run);
    }
  };

  // Shadows of the sun, fitted around the main camera's nearer view. What lies outside the light's
  // box is known to no shadow map, so it draws without the per-pixel lookup (`receivers`).
  std::optional<Frustum> receivers;
  Camera* main = MainCamera();
  if (sun && sun->shadows != LightShadows::None && main && m_settings.shadowDistance > 0.f) {
    f.shadows = true;
    f.softShadows = sun->shadows == LightShadows::Soft;
    f.shadowStrength = Mathf::Clamp01(sun->shadowStrength);
    f.shadowResolution = std::clamp(m_settings.shadowResolution, 256, 4096);
    float rect[4];
    main->PixelRect(f.screen, rect);
    const float aspect = rect[3] > 0 ? rect[2] / rect[3] : 1.f;
    const Transform& ct = main->GetTransform();
    const float nearD = main->NearClip(), farD = std::min(main->FarClip(), m_settings.shadowDistance);
    Vector3 center;
    float radius;
    if (main->Orthographic()) {
      const float h = main->orthographicSize, w = h * aspect;
      center = ct.Position() + ct.Forward() * ((nearD + farD) * 0.5f);
      radius = std::sqrt(h * h + w * w + (farD - nearD) * (farD - nearD) * 0.25f);
    } else {
      const float tanY = std::tan(Mathf::Clamp(main->fieldOfView, 1.f, 179.f) * Mathf::kDeg2Rad * 0.5f);
      const float hFar = farD * tanY, wFar = hFar * aspect;
      const float mid = (nearD + farD) * 0.5f;
      center = ct.Position() + ct.Forward() * mid;
      radius = std::sqrt(hFar * hFar + wFar * wFar + (farD - mid) * (farD - mid));
    }
    radius = std::max(radius, 1.f);
    const Vector3 lightDir = sun->GetTransform().Forward().Normalized();
    const Quaternion lightRot =
        Quaternion::LookRotation(lightDir, std::fabs(lightDir.y) > 0.99f ? Vector3::Forward() : Vector3::Up());
    // Move the centre in whole shadow texels so the shadows do not shimmer as the camera moves.
    const float texel = 2.f * radius / float(f.shadowResolution);
    Vector3 local = Quaternion::Inverse(lightRot) * center;
    local.x = std::floor(local.x / texel) * texel;
    local.y = std::floor(local.y / texel) * texel;
    center = lightRot * local;
    const float back = radius + 100.f;  // casters up to 100 m beyond the view still shade it
    const Matrix4 view = Matrix4::View(center - lightDir * back, lightRot);
    f.lightViewProj = Matrix4::Orthographic(-radius, radius, -radius, radius, 0.1f, back + radius) * view;
    const Frustum lightFrustum(f.lightViewProj);
    // The filtered lookup reads the texels around its point: casters reach two texels farther.
    const float margin = 4.f / float(f.shadowResolution);
    reach = radius * margin;
    lightTravel = lightDir;
    for (const Visible& v : visible) {
      if (!v.r->castShadows || !lightFrustum.Visible(v.bounds)) continue;
      itemsOf(v, lightFrustum, nullptr, nullptr, [&](DrawItem d, const Bounds& run) {
        if (d.material->blend != BlendMode::Opaque || d.material->shader == ShaderKind::Sky) return;
        f.shadowCasters.push_back(d);
        if (m_settings.limitShadowReceivers)
          m_casters.push_back({run, NearMapEdge(ToLightBox(run, f.lightViewProj), margin), v.r});
      });
    }
    receivers = lightFrustum;
    toLight = Quaternion::Inverse(lightRot);
  }

  const std::vector<Camera*> cameras = ActiveCameras();
  for (Camera* cam : cameras) {
    CameraPass pass;
    float rect[4];
    cam->PixelRect(f.screen, rect);
    if (rect[2] < 1.f || rect[3] < 1.f) continue;
    pass.viewport[0] = int(rect[0]);
    pass.viewport[1] = int(f.screen.y - rect[1] - rect[3]);
    pass.viewport[2] = int(rect[2]);
    pass.viewport[3] = int(rect[3]);
    pass.clear = cam->clear == CameraClear::Sky && !f.sky ? CameraClear::SolidColor : cam->clear;
    pass.background = cam->backgroundColor;
    const Transform& ct = cam->GetTransform();
    pass.position = ct.Position();
    pass.right = ct.Right();
    pass.up = ct.Up();
    const Vector3 forward = ct.Forward();
    pass.viewProj = cam->ProjectionMatrix(rect[2] / rect[3]) * cam->ViewMatrix();
    pass.invViewProj = pass.viewProj.Inverse();
    const Frustum frustum(pass.viewProj);
    for (const Visible& v : visible) {
      if (!frustum.Visible(v.bounds)) continue;
      const float dist = Vector3::Dot(v.bounds.Center() - pass.position, forward);
      // The far side of the box: opaque things draw by it, near first, so a floor or a course
      // under everything draws after what stands on it and the depth test spares its hidden pixels.
      const Vector3 half = v.bounds.Size() * 0.5f;
      const float farSide =
          dist + std::fabs(forward.x) * half.x + std::fabs(forward.y) * half.y + std::fabs(forward.z) * half.z;
      itemsOf(v, frustum, receivers ? &*receivers : nullptr, &pass.position, [&](DrawItem d, const Bounds&) {
        d.distance = d.material->blend == BlendMode::Opaque ? farSide : dist;
        NormalMatrix(d.model, d.normalMatrix);
        (d.material->blend == BlendMode::Opaque ? pass.opaque : pass.transparent).push_back(d);
      });
    }
    std::sort(pass.opaque.begin(), pass.opaque.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.distance < b.distance; });
    std::sort(pass.transparent.begin(), pass.transparent.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    for (ParticleSystem* p : m_particles) {
      if (!Live(p) || p->ParticleCount() == 0) continue;
      ParticleBatch batch;
      batch.texture = p->texture;
      batch.additive = p->blend == ParticleBlend::Additive;
      batch.instances.reserve(size_t(p->ParticleCount()));
      for (const ParticleSystem::Particle& q : p->Particles()) {
        const Vector3 w = p->WorldPosition(q);
        batch.instances.push_back({w.x, w.y, w.z, p->SizeOf(q), PackColor(p->ColorOf(q)), q.spin});
      }
      pass.particles.push_back(std::move(batch));
    }
    // The sun's disc: a glowing sprite far away along the sun's direction, hidden by anything in
    // front of it (the sky itself is shaded per grid vertex, too coarse for a disc).
    if (pass.clear == CameraClear::Sky && f.sky && f.hasSun) {
      const float size = Mathf::Clamp(f.sky->GetFloat("_SunSize", 0.04f), 0.f, 1.f);
      const float dist = cam->FarClip() * 0.9f;
      const Vector3 at = pass.position + f.sunDirection * dist;
      const Color c{std::min(f.sunColor.r, 1.f), std::min(f.sunColor.g, 1.f), std::min(f.sunColor.b, 1.f), 1.f};
      ParticleBatch disc;
      disc.additive = true;
      disc.instances.push_back({at.x, at.y, at.z, 2.f * dist * std::tan(size * 0.6f) * 1.6f, PackColor(c), 0.f});
      if (size > 0.f) pass.particles.push_back(std::move(disc));
    }
    f.passes.push_back(std::move(pass));
  }

  m_batch.Clear();
  for (const Overlay& o : std::vector<Overlay>(m_overlays)) o.fn(m_batch, f.screen);
  f.overlay = &m_batch;
  m_stats.overlayQuads = int(m_batch.QuadCount());

  const auto t1 = clock::now();
  m_gl->Draw(f, m_stats);
  const auto t2 = clock::now();
  m_stats.drew = true;
  m_stats.prepareMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
  m_stats.submitMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
}

}  // namespace engine
