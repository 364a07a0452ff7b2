/*
 * Fades the renderers that stand between the camera and the target of the chase camera on the same
 * object, then gives them their own look back. LateUpdate drives it: Rescan collects the renderers
 * MayFade accepts, and each frame a test by x, a box test and Crosses pick out those in the way.
 * Track saves a renderer's blends and alphas before its first fade, Apply draws it at the current
 * share, and Restore puts the saved values back. Candidates and fading renderers are separate
 * lists, so one dropped from the first still fades back.
 */
#include "game/camera/SightFader.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/camera/CameraController.h"
#include "game/contract/CourseContract.h"

using engine::MeshRenderer;
using engine::Vector3;

namespace game {

RIDGERUN_DEFINE_COMPONENT(SightFader)

void SightFader::Reflect(engine::TypeBuilder<SightFader>& t) {
  t.Field("fadedAlpha", &SightFader::fadedAlpha);
  t.Field("fadeRate", &SightFader::fadeRate);
}

// The tag is read from the root of the hierarchy, so a part at any depth of a level counts. The
// longest side of the world box decides the size: 30 by 30 by 30 may fade, 50 by 1 by 1 may not.
bool SightFader::MayFade(MeshRenderer& renderer) {
  if (!renderer.Enabled() || !renderer.mesh || renderer.shape == engine::MeshShape::Profile) return false;
  if (renderer.GetTransform().Root()->GetGameObject().Tag() != CourseContract::kLevelTag) return false;
  const Vector3 size = renderer.WorldBounds().Size();
  return std::max({size.x, size.y, size.z}) <= kMaxSize;
}

bool SightFader::Crosses(const MeshRenderer& renderer, Vector3 from, Vector3 to, float margin) {
  if (!renderer.mesh) return false;
  const engine::Bounds& box = renderer.mesh->LocalBounds();
  const engine::Transform& t = renderer.GetTransform();
  // In the mesh's own space the box lies along the axes however the object is turned, so three
  // pairs of planes are enough.
  const Vector3 a = t.InverseTransformPoint(from), b = t.InverseTransformPoint(to);
  // The segment against the box, one pair of faces at a time: the part of the segment between
  // each pair's two planes, narrowed axis by axis.
  float enter = 0.f, leave = 1.f;
  const float starts[] = {a.x, a.y, a.z}, ends[] = {b.x, b.y, b.z};
  const float lows[] = {box.min.x, box.min.y, box.min.z}, highs[] = {box.max.x, box.max.y, box.max.z};
  for (int axis = 0; axis < 3; ++axis) {
    const float lo = lows[axis] - margin, hi = highs[axis] + margin;
    const float d = ends[axis] - starts[axis];
    // Parallel to this pair of faces: dividing by d would blow up, and the segment either lies
    // between the planes for its whole length or misses the box.
    if (std::fabs(d) < 1e-6f) {
      if (starts[axis] < lo || starts[axis] > hi) return false;
      continue;
    }
    // With x from 0 to 10, a box from 4 to 6 and a margin of 0.15, the planes are met at 0.385 and
    // 0.615 of the way. A segment running towards lower values meets them in the other order,
    // hence the swap.
    float t0 = (lo - starts[axis]) / d, t1 = (hi - starts[axis]) / d;
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    // The parts found so far no longer overlap: 0.385 to 0.615 on x and 0.7 to 1 on y leave no
    // point inside both.
    if (enter > leave) return false;
  }
  return true;
}

// A renderer can be tracked at full alpha, for instance when fadedAlpha is 1; that does not count
// as faded.
bool SightFader::IsFaded(const MeshRenderer& renderer) const {
  return std::any_of(m_faded.begin(), m_faded.end(),
                     [&](const Faded& f) { return f.renderer.Get() == &renderer && f.alpha < 1.f; });
}

void SightFader::Rescan() {
  // Renderers already known that have not moved (nor changed mesh) keep what was found for them.
  std::unordered_map<const MeshRenderer*, Candidate> known;
  for (Candidate& c : m_candidates)
    if (const MeshRenderer* r = c.renderer.Get()) known.emplace(r, c);
  m_candidates.clear();
  const engine::Scene* scene = GetScene();
  if (!scene) return;
  for (MeshRenderer* r : scene->FindObjectsOfType<MeshRenderer>()) {
    // A known renderer that has been disabled fails this test and is then turned away by MayFade.
    if (auto it = known.find(r); it != known.end() && it->second.version == r->GetTransform().Version() &&
                                 it->second.mesh == r->mesh.get() && r->Enabled()) {
      m_candidates.push_back(it->second);
      continue;
    }
    if (!MayFade(*r)) continue;
    // However the object turns or moves, its mesh stays within this reach of its origin.
    const engine::Bounds b = r->WorldBounds();
    const Vector3 origin = r->GetTransform().Position();
    float reach = 0.f;
    // The three low bits of i choose max or min per axis, so 0 to 7 visits each corner: 5 is max
    // x, min y, max z.
    for (int i = 0; i < 8; ++i)
      reach = std::max(reach, Vector3::Distance(origin, {(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                                                         (i & 4) ? b.max.z : b.min.z}));
    m_candidates.push_back({r, reach, r->GetTransform().Version(), origin.x, r->mesh.get()});
  }
  m_sinceScan = 0;
}

// Must run before Apply touches the materials, or the faded look would be saved as the original.
// The reference holds only until m_faded next grows or shrinks.
SightFader::Faded& SightFader::Track(MeshRenderer& renderer) {
  for (Faded& f : m_faded)
    if (f.renderer.Get() == &renderer) return f;
  Faded f;
  f.renderer = &renderer;
  for (int slot = 0; slot < renderer.MaterialCount(); ++slot) {
    const engine::Material* m = renderer.SharedMaterial(slot);
    f.blends.push_back(m ? m->blend : engine::BlendMode::Opaque);
    f.alphas.push_back(m ? m->GetColor().a : 1.f);
  }
  m_faded.push_back(std::move(f));
  return m_faded.back();
}

void SightFader::Apply(Faded& f) {
  MeshRenderer* r = f.renderer.Get();
  // The renderer's material count may have changed since Track, so both counts bound the loop.
  for (int slot = 0; r && slot < r->MaterialCount() && slot < static_cast<int>(f.blends.size()); ++slot) {
    engine::Material* m = r->GetMaterial(slot);
    if (!m) continue;
    // An additive glow stays additive; anything else blends by its alpha while it fades.
    if (f.blends[static_cast<std::size_t>(slot)] == engine::BlendMode::Opaque)
      m->blend = engine::BlendMode::Transparent;
    engine::Color c = m->GetColor();
    // Worked out from the saved alpha, not the current one, or the fade would compound each frame:
    // 0.8 at a share of 0.25 gives 0.2.
    c.a = f.alphas[static_cast<std::size_t>(slot)] * f.alpha;
    m->SetColor(c);
  }
}

void SightFader::Restore(Faded& f) {
  MeshRenderer* r = f.renderer.Get();
  for (int slot = 0; r && slot < r->MaterialCount() && slot < static_cast<int>(f.blends.size()); ++slot) {
    engine::Material* m = r->GetMaterial(slot);
    if (!m) continue;
    m->blend = f.blends[static_cast<std::size_t>(slot)];
    // Starts from the current colour, so a change of red, green or blue made during the fade
    // survives.
    engine::Color c = m->GetColor();
    c.a = f.alphas[static_cast<std::size_t>(slot)];
    m->SetColor(c);
  }
}

void SightFader::LateUpdate() {
  const CameraController* chase = GetGameObject().GetComponent<CameraController>();
  engine::Transform* followed = chase ? chase->target.Get() : nullptr;
  if (followed && followed->GetGameObject().IsDestroying()) followed = nullptr;
  // A new target is scanned for at once; m_sinceScan starts at kRescanFrames, so the first frame
  // scans too.
  if (followed != m_scannedFor || ++m_sinceScan >= kRescanFrames) {
    m_scannedFor = followed;
    Rescan();
  }

  // Cleared first, so that without a target everything fades back.
  for (Faded& f : m_faded) f.inTheWay = false;
  if (followed) {
    const Vector3 eye = GetTransform().Position();
    // Raising only the upper corner covers the three lines as long as the last entry of
    // kSightHeights is the greatest and none is negative.
    const Vector3 chassis = followed->Position();
    // The box around every line of sight: a renderer whose box misses it is not in the way.
    engine::Bounds sight{Vector3::Min(eye, chassis), Vector3::Max(eye, chassis + Vector3(0.f, kSightHeights[2], 0.f))};
    for (Candidate& c : m_candidates) {
      MeshRenderer* r = c.renderer.Get();
      if (!r || !r->Enabled() || !r->GetGameObject().ActiveInHierarchy()) continue;
      // Most of a course lies well ahead or behind: one look at the origin's x rules it out.
      if (const unsigned long long version = r->GetTransform().Version(); version != c.version) {
        c.x = r->GetTransform().Position().x;
        c.version = version;
      }
      const float x = c.x;
      // With an origin at x 100, a reach of 5 and a sight box ending at 90, 95 is beyond 90.15 and
      // the world box is never worked out.
      if (x + c.reach < sight.min.x - kMargin || x - c.reach > sight.max.x + kMargin) continue;
      const engine::Bounds b = r->WorldBounds();
      if (b.max.x < sight.min.x - kMargin || b.min.x > sight.max.x + kMargin || b.max.y < sight.min.y - kMargin ||
          b.min.y > sight.max.y + kMargin || b.max.z < sight.min.z - kMargin || b.min.z > sight.max.z + kMargin)
        continue;
      // One blocked line of the three is enough to fade the object.
      const bool blocks = std::any_of(std::begin(kSightHeights), std::end(kSightHeights), [&](float h) {
        return Crosses(*r, eye, chassis + Vector3(0.f, h, 0.f), kMargin);
      });
      if (blocks) Track(*r).inTheWay = true;
    }
  }

  // Unscaled time keeps the fade's pace when the game is slowed or paused. At 6 per second, going
  // from 1 to 0.25 takes 0.125 s.
  const float step = fadeRate * engine::Time::UnscaledDeltaTime();
  const float lowest = std::clamp(fadedAlpha, 0.f, 1.f);
  for (Faded& f : m_faded) {
    if (!f.renderer) continue;
    f.alpha = f.inTheWay ? std::max(lowest, f.alpha - step) : std::min(1.f, f.alpha + step);
    if (f.alpha >= 1.f)
      Restore(f);
    else
      Apply(f);
  }
  // Comes after the loop, since Restore needs the saved values that go with the entry.
  std::erase_if(m_faded, [](const Faded& f) { return !f.renderer || (!f.inTheWay && f.alpha >= 1.f); });
}

// Restores at once rather than gradually, because the saved values are dropped here and nothing
// could bring the objects back later.
void SightFader::OnDisable() {
  for (Faded& f : m_faded)
    if (f.renderer) Restore(f);
  m_faded.clear();
}

}  // namespace game
