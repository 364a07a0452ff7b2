/*
 * Keeps a joint's settings and passes changes to the physics world's state. Enabling registers the
 * joint and yields a record; disabling or destruction gives it back. While there is no record,
 * setters only store their values, which are there to be read once the joint is registered. With a
 * record, a change is reported either as a settings change or as one that needs a reconnection.
 */
#include "engine/physics/Joint.h"

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WorldState.h"
#include "engine/scene/GameObject.h"

namespace engine {

RIDGERUN_DEFINE_COMPONENT(Joint)

void Joint::Reflect(TypeBuilder<Joint>& t) {
  t.Field("connectedBody", &Joint::m_connectedBody);
  t.Field("anchorToWorld", &Joint::m_anchorToWorld);
  t.Field("anchor", &Joint::m_anchor);
  t.Field("connectedAnchor", &Joint::m_connectedAnchor);
  t.Field("autoConfigureConnectedAnchor", &Joint::m_autoConfigureConnectedAnchor);
  t.Field("axis", &Joint::m_axis,
          FieldRule<Vector3>{[](const Vector3& a) {
                               return a.IsFinite() && a != Vector3{0.f, 0.f, 0.f};
                             },
                             "must be a direction: three numbers, not all 0"});
  t.Field("enableCollision", &Joint::m_enableCollision);
}

// OnDisable clears the record, so a joint already disabled is not unregistered twice. If a record
// is still held, the world must still exist here.
Joint::~Joint() {
  if (m_record) m_world->State().Unregister(m_record);
}

void Joint::OnEnable() {
  m_world = PhysicsWorld::Of(*this);
  // Without a world the joint stays unregistered; an existing record is kept, so enabling twice
  // does not register twice.
  if (m_world && !m_record) m_record = m_world->State().Register(*this);
}

void Joint::OnDisable() {
  if (!m_record) return;
  m_world->State().Unregister(m_record);
  m_record = nullptr;
}

void Joint::SettingsChanged() {
  if (m_record) m_world->State().JointChanged(m_record, false);
}

void Joint::ConnectionChanged() {
  if (m_record) m_world->State().JointChanged(m_record, true);
}

void Joint::SetConnectedBody(Rigidbody* body) {
  // Refusing returns before the assignment, so the previous connection stays as it was.
  if (body && &body->GetGameObject() == &GetGameObject()) {
    Log::Warning("physics", std::string(GetType().name) + " on " + GetGameObject().Path() +
                                ": cannot connect to a body on its own object; ignored");
    return;
  }
  // There is no test for an unchanged body: setting the same one again measures the rest pose
  // anew.
  m_connectedBody = body;
  ConnectionChanged();
}

void Joint::SetAnchorToWorld(bool anchored) {
  if (anchored == m_anchorToWorld) return;
  m_anchorToWorld = anchored;
  ConnectionChanged();
}

void Joint::SetAnchor(Vector3 local) {
  // NaN never compares equal, so the equality test alone would let it through.
  if (!local.IsFinite() || local == m_anchor) return;
  m_anchor = local;
  ConnectionChanged();
}

void Joint::SetConnectedAnchor(Vector3 local) {
  if (!local.IsFinite()) return;
  m_connectedAnchor = local;
  // Must happen even when the anchor value is unchanged, which is why this setter has no early
  // return for equal values.
  m_autoConfigureConnectedAnchor = false;
  ConnectionChanged();
}

void Joint::SetAutoConfigureConnectedAnchor(bool automatic) {
  if (automatic == m_autoConfigureConnectedAnchor) return;
  // When switched off, MeasureJointFrames takes the stored connected anchor instead of deriving it
  // from the current poses.
  m_autoConfigureConnectedAnchor = automatic;
  ConnectionChanged();
}

// Unlike the content rule, this accepts a zero axis; JointBasis replaces any axis no longer than
// 1e-6 with (1, 0, 0).
void Joint::SetAxis(Vector3 local) {
  if (!local.IsFinite() || local == m_axis) return;
  m_axis = local;
  ConnectionChanged();
}

void Joint::SetEnableCollision(bool collide) {
  if (collide == m_enableCollision) return;
  m_enableCollision = collide;
  ConnectionChanged();
}

// Being registered is not enough: a joint that is waiting or released has a record but no live
// constraint.
bool Joint::IsConnected() const { return m_record && m_world->State().LiveConstraint(m_record) != nullptr; }

}  // namespace engine
