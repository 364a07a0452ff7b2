#pragma once
// Position, rotation and scale of a game object relative to its parent, and the hierarchy.
// World values are computed from the parent chain on request.

#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"

namespace engine {

class Transform final : public Component {
  RIDGERUN_COMPONENT(Transform, Component)

public:
  Transform() = default;

  Vector3 LocalPosition() const { return m_localPosition; }
  Quaternion LocalRotation() const { return m_localRotation; }
  Vector3 LocalScale() const { return m_localScale; }
  void SetLocalPosition(Vector3 p);
  void SetLocalRotation(Quaternion q);
  void SetLocalScale(Vector3 s);
  /// Local rotation as Euler degrees in [0, 360).
  Vector3 LocalEulerAngles() const { return m_localRotation.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 deg) { SetLocalRotation(Quaternion::Euler(deg)); }

  Vector3 Position() const;
  Quaternion Rotation() const;
  /// World scale, ignoring any shear from rotated, non-uniformly scaled parents.
  Vector3 LossyScale() const;
  void SetPosition(Vector3 world);
  void SetRotation(Quaternion world);
  void SetPositionAndRotation(Vector3 world, Quaternion rotation);
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(Vector3 deg) { SetRotation(Quaternion::Euler(deg)); }

  Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
  Vector3 Up() const { return Rotation() * Vector3::Up(); }
  Vector3 Right() const { return Rotation() * Vector3::Right(); }

  /// Local point to world (position, rotation and scale).
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  /// Local direction to world (rotation only).
  Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }
  Vector3 InverseTransformDirection(Vector3 world) const { return Quaternion::Inverse(Rotation()) * world; }
  /// Local vector to world (rotation and scale, no translation).
  Vector3 TransformVector(Vector3 local) const;

  void Translate(Vector3 worldDelta) { SetPosition(Position() + worldDelta); }
  /// Rotates by Euler degrees about the object's own axes.
  void Rotate(Vector3 eulerDeg) { SetLocalRotation(m_localRotation * Quaternion::Euler(eulerDeg)); }
  void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::Up());

  Transform* Parent() const { return m_parent; }
  /// Re-parents. With `keepWorld` the world placement stays and the local one is recomputed;
  /// without it the local values stay. A parent in another scene or template, or a descendant
  /// of this transform, is refused (logged).
  void SetParent(Transform* parent, bool keepWorld = true);
  const std::vector<Transform*>& Children() const { return m_children; }
  int ChildCount() const { return static_cast<int>(m_children.size()); }
  Transform* GetChild(int index) const;
  /// Direct child by name, or a path of names separated by '/'; inactive children included.
  Transform* Find(std::string_view path) const;
  Transform* Root();
  bool IsChildOf(const Transform& ancestor) const;
  int SiblingIndex() const;

  /// Bumped whenever this transform or an ancestor moves; physics uses it to notice moves.
  unsigned long long Version() const { return m_version; }

private:
  friend class GameObject;
  friend class Scene;
  friend class ObjectStore;
  void Touch();

  Vector3 m_localPosition;
  Quaternion m_localRotation;
  Vector3 m_localScale = Vector3::One();
  Transform* m_parent = nullptr;
  std::vector<Transform*> m_children;
  unsigned long long m_version = 0;
};

}  // namespace engine
