/*
 * Keeps a renderer's mesh and materials ready for drawing. Awake builds what is missing and then
 * attaches the component to the Renderer, and OnDestroy detaches it. EnsureBuilt may run
 * repeatedly: it fills gaps, and it copies the look fields into the default material for as long
 * as m_autoMaterial points at it. GetMaterial ends that link and swaps a shared material for a
 * private copy, recorded per slot in m_ownMaterial.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>

#include "engine/render/Renderer.h"
#include "engine/scene/Transform.h"

namespace engine {

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
  t.Field("mesh", &MeshRenderer::mesh);
  t.Field("materials", &MeshRenderer::materials);
  t.Field("shape", &MeshRenderer::shape);
  t.Field("size", &MeshRenderer::size);
  t.Field("segments", &MeshRenderer::segments);
  t.Field("profile", &MeshRenderer::profile);
  t.Field("profileDepth", &MeshRenderer::profileDepth);
  t.Field("profileBaseDepth", &MeshRenderer::profileBaseDepth);
  t.Field("profileClosed", &MeshRenderer::profileClosed);
  t.Field("color", &MeshRenderer::color);
  t.Field("texture", &MeshRenderer::texture);
  t.Field("textureScale", &MeshRenderer::textureScale);
  t.Field("blend", &MeshRenderer::blend);
  t.Field("castShadows", &MeshRenderer::castShadows);
  t.Field("receiveShadows", &MeshRenderer::receiveShadows);
  t.Field("cullDistance", &MeshRenderer::cullDistance);
}

RIDGERUN_DEFINE_COMPONENT(MeshRenderer)

void MeshRenderer::Awake() {
  EnsureBuilt();
  Renderer::Attach(*this);
}

void MeshRenderer::OnDestroy() { Renderer::Detach(*this); }

void MeshRenderer::EnsureBuilt() {
  // An existing mesh is kept, so later changes to the shape fields need a call to RebuildShape.
  if (!mesh && shape != MeshShape::None) RebuildShape();
  if (m_autoMaterial && (materials.empty() || materials[0].get() != m_autoMaterial)) {
    m_autoMaterial = nullptr;  // code put a material of its own in the slot: it is shared again
    if (!m_ownMaterial.empty()) m_ownMaterial[0] = false;
  }
  if (materials.empty()) {
    materials.push_back(std::make_shared<Material>(ShaderKind::Lit));
    m_ownMaterial.assign(1, true);
    m_autoMaterial = materials[0].get();
  }
  // Runs on each call, so a changed color or texture field reaches the material the next time.
  if (m_autoMaterial) {
    Material& m = *materials[0];
    m.SetColor(color);
    m.SetMainTexture(texture);
    m.blend = blend;
    m.SetTextureScale("_MainTex", textureScale);
  }
}

void MeshRenderer::RebuildShape() {
  // Also sets the rows of round shapes: 24 segments give a sphere 16 rings and each capsule cap 8.
  const int seg = std::max(segments, 3);
  switch (shape) {
    case MeshShape::None:
      break;
    case MeshShape::Box:
      mesh = Mesh::Box(size);
      break;
    case MeshShape::Cylinder:
      mesh = Mesh::Cylinder(size.x * 0.5f, size.y, seg);
      break;
    case MeshShape::Sphere:
      mesh = Mesh::Sphere(size.x * 0.5f, seg, std::max(seg * 2 / 3, 2));
      break;
    case MeshShape::Capsule:
      mesh = Mesh::Capsule(size.x * 0.5f, size.y, seg, std::max(seg / 3, 1));
      break;
    case MeshShape::Plane:
      mesh = Mesh::Plane({size.x, size.z});
      break;
    case MeshShape::Quad:
      mesh = Mesh::Quad({size.x, size.y});
      break;
    case MeshShape::Profile:
      mesh = Mesh::ExtrudeProfile(profile, profileDepth, profileBaseDepth, profileClosed);
      break;
  }
}

Material* MeshRenderer::GetMaterial(int slot) {
  // Comes first so that a default material exists in slot 0 and has the current look before the
  // link to the fields is cut.
  EnsureBuilt();
  m_autoMaterial = nullptr;  // from now on the caller owns the look
  if (slot < 0 || slot >= int(materials.size())) return nullptr;
  // The list may have grown since the last call; new slots count as shared.
  if (m_ownMaterial.size() < materials.size()) m_ownMaterial.resize(materials.size(), false);
  if (!m_ownMaterial[size_t(slot)]) {
    // Cloning leaves other users of the shared material unaffected. An empty slot gets a new
    // default material.
    materials[size_t(slot)] = materials[size_t(slot)] ? materials[size_t(slot)]->Clone() : std::make_shared<Material>();
    m_ownMaterial[size_t(slot)] = true;
  }
  return materials[size_t(slot)].get();
}

// Builds and copies nothing, so it can return nullptr before EnsureBuilt has run. Changes made
// through the pointer show wherever the material is shared.
Material* MeshRenderer::SharedMaterial(int slot) const {
  if (slot < 0 || slot >= int(materials.size())) return nullptr;
  return materials[size_t(slot)].get();
}

Bounds MeshRenderer::WorldBounds() const {
  if (!mesh) {  // not built yet: a point
    const Vector3 p = GetTransform().Position();
    return {p, p};
  }
  const Bounds& b = mesh->LocalBounds();
  const Transform& t = GetTransform();
  Bounds out;
  bool first = true;
  // The bits of i pick min or max per axis: i = 5 takes max x, min y, max z. All eight corners are
  // needed because rotation can make any of them the outermost; a unit cube turned 45 degrees
  // about y gets a box about 1.41 wide.
  for (int i = 0; i < 8; ++i) {
    const Vector3 corner{(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y, (i & 4) ? b.max.z : b.min.z};
    const Vector3 w = t.TransformPoint(corner);
    out.min = first ? w : Vector3::Min(out.min, w);
    out.max = first ? w : Vector3::Max(out.max, w);
    first = false;
  }
  return out;
}

}  // namespace engine
