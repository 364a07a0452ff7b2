/*
 * Forwards the public physics interface to detail::WorldState, which holds the settings, the
 * collision rules and the simulation; m_state is the one piece of state the calls share. Layer
 * numbers, layer names and the centres and sizes of overlap probes are checked here first, and bad
 * ones end in a warning, a neutral answer or an empty list. Queries make a result list, plus a
 * probe shape on the stack for overlaps, and let WorldState fill the list. The frame loop calls at
 * the end pass straight through, so keeping their order is up to the caller.
 */
#include "engine/physics/PhysicsWorld.h"

#include <cmath>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/WorldState.h"
#include "engine/scene/Layers.h"

namespace engine {
namespace {
// `what` names the calling function in the log. Layer 31 passes; -1 and 32 are logged and refused.
bool ValidLayer(int layer, const char* what) {
  if (layer >= 0 && layer < Layers::kCount) return true;
  Log::Warning("physics", std::string(what) + ": layer " + std::to_string(layer) + " is outside 0..31; ignored");
  return false;
}
}  // namespace

PhysicsWorld::PhysicsWorld(Scene& scene) : m_state(std::make_unique<detail::WorldState>(scene)) {}

// Defined here because the header only forward-declares WorldState, and unique_ptr needs the
// complete type to delete it.
PhysicsWorld::~PhysicsWorld() = default;

// The lookup may create the world, so even a caller that only wants to read a setting can add the
// system to the scene. Callers must handle nullptr.
PhysicsWorld* PhysicsWorld::Of(const Component& component) {
  Scene* scene = component.GetScene();
  return scene ? &scene->GetOrAddSystem<PhysicsWorld>() : nullptr;
}

Vector3 PhysicsWorld::Gravity() const { return m_state->Gravity(); }
void PhysicsWorld::SetGravity(Vector3 g) { m_state->SetGravity(g); }
int PhysicsWorld::SolverIterations() const { return m_state->SolverIterations(); }
void PhysicsWorld::SetSolverIterations(int n) { m_state->SetSolverIterations(n); }
int PhysicsWorld::SubSteps() const { return m_state->SubSteps(); }
void PhysicsWorld::SetSubSteps(int parts) { m_state->SetSubSteps(parts); }
float PhysicsWorld::StepLength() const { return m_state->StepLength(); }
void PhysicsWorld::SetStepLength(float seconds) { m_state->SetStepLength(seconds); }
bool PhysicsWorld::QueriesHitTriggers() const { return m_state->QueriesHitTriggers(); }
void PhysicsWorld::SetQueriesHitTriggers(bool hit) { m_state->SetQueriesHitTriggers(hit); }

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (!ValidLayer(a, "IgnoreLayerCollision") || !ValidLayer(b, "IgnoreLayerCollision")) return;
  m_state->SetLayersCollide(a, b, !ignore);
}

void PhysicsWorld::IgnoreLayerCollision(std::string_view a, std::string_view b, bool ignore) {
  const std::optional<int> la = Layers::FromName(a), lb = Layers::FromName(b);
  if (!la || !lb) {
    // When `a` was found the missing name must be `b`. When both are unknown, only `a` is
    // reported.
    Log::Warning("physics", "IgnoreLayerCollision: no layer named \"" + std::string(la ? b : a) +
                                "\"; name it in the project's layers first");
    return;
  }
  m_state->SetLayersCollide(*la, *lb, !ignore);
}

// Out-of-range layers answer false without a log, unlike the setter, so false means either that
// the layers collide or that there is no such layer.
bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount) return false;
  return !m_state->Filter().LayersCollide(a, b);
}

uint32_t PhysicsWorld::LayerCollisionMask(int layer) const {
  return layer >= 0 && layer < Layers::kCount ? m_state->Filter().LayerMask(layer) : 0u;
}

void PhysicsWorld::IgnoreCollision(const Collider& a, const Collider& b, bool ignore) {
  m_state->SetIgnore(a, b, ignore);
}

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const {
  return m_state->Filter().IsIgnored(a.Handle(), b.Handle());
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                           QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> hits;
  // The final false asks for the nearest hit instead of all of them. front() relies on a true
  // result meaning that at least one hit was stored.
  if (!m_state->Raycast(origin, direction, maxDistance, layerMask, triggers, hits, false)) return false;
  hit = hits.front();
  return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                                 uint32_t layerMask, QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> hits;
  m_state->Raycast(origin, direction, maxDistance, layerMask, triggers, hits, true);
  return hits;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 center, float radius, uint32_t layerMask,
                                                   QueryTriggerInteraction triggers) {
  std::vector<Collider*> out;
  // Written as !(radius > 0) because NaN fails every comparison and would slip past radius <= 0;
  // isfinite then stops infinity.
  if (!center.IsFinite() || !(radius > 0.f) || !std::isfinite(radius)) return out;
  btSphereShape shape(radius);
  m_state->Overlap(shape, btTransform(btQuaternion::getIdentity(), detail::ToBt(center)), layerMask, triggers, out);
  return out;
}

std::vector<Collider*> PhysicsWorld::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion rotation,
                                                uint32_t layerMask, QueryTriggerInteraction triggers) {
  std::vector<Collider*> out;
  // Finiteness is tested first, since NaN would pass the <= 0 tests. A box flat along one axis,
  // such as (1, 0, 1), finds nothing.
  if (!center.IsFinite() || !halfExtents.IsFinite() || halfExtents.x <= 0.f || halfExtents.y <= 0.f ||
      halfExtents.z <= 0.f)
    return out;
  btBoxShape shape(detail::ToBt(halfExtents));
  // Bullet gives shapes a collision margin by default; without one the probe keeps the sharp edges
  // of the box asked for.
  shape.setMargin(0);
  m_state->Overlap(shape, detail::ToBt(center, rotation.Normalized()), layerMask, triggers, out);
  return out;
}

uint64_t PhysicsWorld::StateHash() const { return m_state->StateHash(); }

void PhysicsWorld::Simulate(float h) { m_state->Simulate(h); }
void PhysicsWorld::DispatchStepEvents() { m_state->DispatchStepEvents(); }
void PhysicsWorld::Animate(float) { m_state->Animate(); }
void PhysicsWorld::EndFrame() { m_state->EndFrame(); }

}  // namespace engine
