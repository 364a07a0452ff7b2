#pragma once
// A joint holds the body on its own object (which must have a Rigidbody) to a connected body.
// The pose of the two bodies when the joint connects is its rest pose: limits, springs and
// targets are measured from there.
//
// The connected body can be set and cleared at any time. Clearing it (SetConnectedBody(nullptr),
// or the connected body going away) releases the joint: it holds nothing until a body is set
// again. A joint meant to pin its body to a fixed point in space sets AnchorToWorld and no body.
// Disabling the joint releases it too. Changes are applied before the next physics step.
//
// A kinematic body carried in the hierarchy under its joint's other body (a rider's body under
// the chassis while riding) follows that body through its transform: the joint waits, holding
// nothing, and connects in the pose of the moment once the kinematic body turns dynamic.
//
// Unless EnableCollision is set, the two bodies do not collide with each other while joined.

#include "engine/core/Vector.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {

class PhysicsWorld;
namespace detail {
struct JointRecord;
class WorldState;
}  // namespace detail

enum class JointKind { Fixed, Hinge, Configurable };

class Joint : public Component {
  RIDGERUN_COMPONENT(Joint, Component)

public:
  ~Joint() override;

  /// The connected body, or nullptr.
  Rigidbody* ConnectedBody() const { return m_connectedBody.Get(); }
  /// Connects to `body` (re-measuring the rest pose from the current poses), or releases the
  /// joint with nullptr. A body on the joint's own object is refused (logged).
  void SetConnectedBody(Rigidbody* body);
  /// With no connected body: true pins the body to the world at the anchor.
  bool AnchorToWorld() const { return m_anchorToWorld; }
  void SetAnchorToWorld(bool anchored);
  /// Joint position in the own object's local frame, metres. Default (0, 0, 0).
  Vector3 Anchor() const { return m_anchor; }
  void SetAnchor(Vector3 local);
  /// Joint position in the connected body's local frame (world frame when anchored to the
  /// world). Computed when the joint connects while AutoConfigureConnectedAnchor is set.
  Vector3 ConnectedAnchor() const { return m_connectedAnchor; }
  /// Sets the connected anchor and turns AutoConfigureConnectedAnchor off.
  void SetConnectedAnchor(Vector3 local);
  bool AutoConfigureConnectedAnchor() const { return m_autoConfigureConnectedAnchor; }
  void SetAutoConfigureConnectedAnchor(bool automatic);
  /// The joint's primary axis in the own object's local frame (hinge axis; x of a configurable
  /// joint). Default (1, 0, 0); a zero axis counts as the default.
  Vector3 Axis() const { return m_axis; }
  void SetAxis(Vector3 local);
  bool EnableCollision() const { return m_enableCollision; }
  void SetEnableCollision(bool collide);

  /// True while the joint acts in the world (as of the last physics step or read).
  bool IsConnected() const;

  virtual JointKind Kind() const = 0;

  /// Content fields: connectedBody, anchorToWorld, anchor, connectedAnchor,
  /// autoConfigureConnectedAnchor, axis, enableCollision.
  static void Reflect(TypeBuilder<Joint>& t);

protected:
  Joint() = default;
  void OnEnable() override;
  void OnDisable() override;
  /// Call after changing a limit, spring, motor or drive: applied to the live joint.
  void SettingsChanged();
  /// Call after changing what the rest pose is measured from: the joint reconnects.
  void ConnectionChanged();
  /// The world's record of this joint while registered, and its world.
  detail::JointRecord* Record() const { return m_record; }
  PhysicsWorld* World() const { return m_world; }

private:
  friend class detail::WorldState;

  Ref<Rigidbody> m_connectedBody;
  bool m_anchorToWorld = false;
  Vector3 m_anchor;
  Vector3 m_connectedAnchor;
  bool m_autoConfigureConnectedAnchor = true;
  Vector3 m_axis{1.f, 0.f, 0.f};
  bool m_enableCollision = false;

  PhysicsWorld* m_world = nullptr;
  detail::JointRecord* m_record = nullptr;
};

}  // namespace engine
