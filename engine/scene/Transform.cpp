/*
 * Keeps each object's placement relative to its parent and derives world values by walking up the
 * parent chain. World setters do the reverse, converting into the parent's space before storing
 * local values. Nothing world-space is cached, so a moved parent needs no recomputation below it.
 * Instead, changes go through Touch, which raises the version of the whole subtree so that others
 * can notice the move.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {
// A zero scale axis yields 0 instead of infinity or NaN, so flattened objects keep finite
// coordinates.
Vector3 DivideSafe(Vector3 v, Vector3 s) {
  return {s.x != 0.f ? v.x / s.x : 0.f, s.y != 0.f ? v.y / s.y : 0.f, s.z != 0.f ? v.z / s.z : 0.f};
}
}  // namespace

RIDGERUN_DEFINE_COMPONENT(Transform)

void Transform::Touch() {
  ++m_version;
  for (Transform* c : m_children) c->Touch();
}

void Transform::SetLocalPosition(Vector3 p) {
  m_localPosition = p;
  Touch();
}
void Transform::SetLocalRotation(Quaternion q) {
  m_localRotation = q.Normalized();
  Touch();
}
void Transform::SetLocalScale(Vector3 s) {
  m_localScale = s;
  Touch();
}

Vector3 Transform::Position() const { return m_parent ? m_parent->TransformPoint(m_localPosition) : m_localPosition; }
Quaternion Transform::Rotation() const { return m_parent ? m_parent->Rotation() * m_localRotation : m_localRotation; }
Vector3 Transform::LossyScale() const {
  return m_parent ? Vector3::Scale(m_parent->LossyScale(), m_localScale) : m_localScale;
}

void Transform::SetPosition(Vector3 world) {
  m_localPosition = m_parent ? m_parent->InverseTransformPoint(world) : world;
  Touch();
}

void Transform::SetRotation(Quaternion world) {
  m_localRotation = (m_parent ? Quaternion::Inverse(m_parent->Rotation()) * world : world).Normalized();
  Touch();
}

// Does both conversions before a single Touch, so the version rises once rather than twice.
void Transform::SetPositionAndRotation(Vector3 world, Quaternion rotation) {
  m_localPosition = m_parent ? m_parent->InverseTransformPoint(world) : world;
  m_localRotation = (m_parent ? Quaternion::Inverse(m_parent->Rotation()) * rotation : rotation).Normalized();
  Touch();
}

// Scale, then rotation, then translation, repeated for each ancestor. Under an unrotated root at x
// = 10 with scale 2, local x = 3 gives 10 + 2 * 3 = 16.
Vector3 Transform::TransformPoint(Vector3 local) const {
  const Vector3 inParent = m_localPosition + m_localRotation * Vector3::Scale(m_localScale, local);
  return m_parent ? m_parent->TransformPoint(inParent) : inParent;
}

// Undoes TransformPoint from the root downwards, in opposite order: for the same parent, (16 - 10)
// / 2 = 3.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  const Vector3 inParent = m_parent ? m_parent->InverseTransformPoint(world) : world;
  return DivideSafe(Quaternion::Inverse(m_localRotation) * (inParent - m_localPosition), m_localScale);
}

Vector3 Transform::TransformVector(Vector3 local) const {
  const Vector3 inParent = m_localRotation * Vector3::Scale(m_localScale, local);
  return m_parent ? m_parent->TransformVector(inParent) : inParent;
}

void Transform::LookAt(Vector3 worldTarget, Vector3 worldUp) {
  const Vector3 dir = worldTarget - Position();
  // A target within about 1e-6 units gives no usable direction, so the rotation is kept.
  if (dir.SqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

Transform* Transform::GetChild(int index) const {
  return index >= 0 && index < ChildCount() ? m_children[static_cast<size_t>(index)] : nullptr;
}

Transform* Transform::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (Transform* c : m_children) {
    if (c->GetGameObject().Name() != first || c->GetGameObject().IsDestroying()) continue;
    if (slash == std::string_view::npos) return c;
    // When the rest of the path fails under this child, the search goes on to later siblings of
    // the same name.
    if (Transform* deeper = c->Find(path.substr(slash + 1))) return deeper;
  }
  return nullptr;
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->m_parent) t = t->m_parent;
  return t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  // The walk begins at this transform, so it counts as its own child; SetParent relies on that to
  // refuse parenting an object to itself.
  for (const Transform* t = this; t; t = t->m_parent)
    if (t == &ancestor) return true;
  return false;
}

int Transform::SiblingIndex() const {
  if (!m_parent) return 0;
  const auto& s = m_parent->m_children;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == m_parent) return;
  if (parent && (&parent->GetGameObject().Store() != &GetGameObject().Store() || parent->IsChildOf(*this))) {
    Log::Warning("scene", "cannot parent " + GetGameObject().Path() + " under " + parent->GetGameObject().Path() +
                              ": it is in another scene or template, or below the object itself");
    return;
  }
  // The world values must be read before relinking, since these getters follow m_parent.
  const Vector3 worldPos = Position();
  const Quaternion worldRot = Rotation();
  const Vector3 worldScale = LossyScale();
  if (m_parent) std::erase(m_parent->m_children, this);
  m_parent = parent;
  if (parent) parent->m_children.push_back(this);
  if (keepWorld) {
    m_localPosition = parent ? parent->InverseTransformPoint(worldPos) : worldPos;
    m_localRotation = (parent ? Quaternion::Inverse(parent->Rotation()) * worldRot : worldRot).Normalized();
    // Divides per axis: world scale 3 under a parent of scale 2 becomes local 1.5.
    m_localScale = parent ? DivideSafe(worldScale, parent->LossyScale()) : worldScale;
  }
  Touch();
  // The object may have moved between active and inactive parents, so its effective state is
  // refreshed; a root counts as having an active parent.
  GetGameObject().UpdateActiveInHierarchy(parent ? parent->GetGameObject().ActiveInHierarchy() : true);
}

}  // namespace engine
