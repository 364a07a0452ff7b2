/*
 * Hooks into Bullet's narrowphase to set material response, smooth contacts on mesh edges and
 * filter child pairs of compounds. InstallContactCallbacks sets the hooks, which are process-wide
 * globals, so each hook finds its colliders from the shapes it is given. For a new contact,
 * OnContactAdded looks up both records, combines their materials, then corrects the normal and,
 * for a sphere, the contact points.
 */
#include "engine/physics/ContactCallbacks.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/physics/CollisionFilter.h"
#include "engine/physics/Records.h"
#include "engine/physics/WorldState.h"

namespace engine::detail {
namespace {

btScalar Combine(float a, float b, PhysicsMaterialCombine ma, PhysicsMaterialCombine mb) {
  // The higher enumerator wins, so enum order is the priority and swapping sides changes nothing.
  // For 0.4 and 0.8: average 0.6, minimum 0.4, multiply 0.32, maximum 0.8.
  switch (std::max(ma, mb)) {
    case PhysicsMaterialCombine::Average:
      return btScalar((a + b) * 0.5f);
    case PhysicsMaterialCombine::Minimum:
      return btScalar(std::min(a, b));
    case PhysicsMaterialCombine::Multiply:
      return btScalar(a * b);
    case PhysicsMaterialCombine::Maximum:
      return btScalar(std::max(a, b));
  }
  return btScalar(a * b);
}

// Exchanges the roles of A and B. The normal is negated because Bullet's points from B toward A;
// the distance is the same from both sides.
void FlipSides(btManifoldPoint& cp) {
  std::swap(cp.m_localPointA, cp.m_localPointB);
  std::swap(cp.m_positionWorldOnA, cp.m_positionWorldOnB);
  cp.m_normalWorldOnB = -cp.m_normalWorldOnB;
}

// After the normal of a sphere-on-mesh contact was smoothed, put the sphere's point back on the
// sphere along the new normal, so that the solver pushes through the sphere's centre.
void ReprojectSphere(btManifoldPoint& cp, const btCollisionObjectWrapper* sphere, bool sphereIsA,
                     const btCollisionObjectWrapper* mesh) {
  if (sphere->getCollisionShape()->getShapeType() != SPHERE_SHAPE_PROXYTYPE) return;
  const btScalar r = static_cast<const btSphereShape*>(sphere->getCollisionShape())->getRadius();
  const btVector3 centre = sphere->getWorldTransform().getOrigin();
  const btVector3 towardSphere = sphereIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
  // With centre height 0.9, radius 1, normal up and distance -0.1, the sphere point is at -0.1 and
  // the mesh point at -0.1 + 0.1 = 0.
  const btVector3 onSphere = centre - towardSphere * r;
  const btVector3 onMesh = onSphere - towardSphere * cp.m_distance1;
  // Local points are kept relative to the whole collision object, not to a compound's child,
  // because Bullet refreshes contacts with the object's transform.
  const btTransform& ts = sphere->getCollisionObject()->getWorldTransform();
  const btTransform& tm = mesh->getCollisionObject()->getWorldTransform();
  if (sphereIsA) {
    cp.m_positionWorldOnA = onSphere;
    cp.m_positionWorldOnB = onMesh;
    cp.m_localPointA = ts.invXform(onSphere);
    cp.m_localPointB = tm.invXform(onMesh);
  } else {
    cp.m_positionWorldOnB = onSphere;
    cp.m_positionWorldOnA = onMesh;
    cp.m_localPointB = ts.invXform(onSphere);
    cp.m_localPointA = tm.invXform(onMesh);
  }
}

bool IsEdgeSmoothedMesh(const btCollisionObjectWrapper* w, const ColliderRecord* c) {
  // The edge utility reads the triangle map from the object's root shape: only a mesh that is
  // its object's whole shape qualifies.
  return c && c->edgeInfo && w->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE &&
         w->getCollisionObject()->getCollisionShape() == c->shape.get();
}

bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int partId0, int index0,
                    const btCollisionObjectWrapper* w1, int partId1, int index1) {
  const ColliderRecord* c0 = ColliderOfWrapper(w0);
  const ColliderRecord* c1 = ColliderOfWrapper(w1);
  // Without both records, Bullet's own combined values stay.
  if (c0 && c1) {
    cp.m_combinedFriction = Combine(c0->material.friction, c1->material.friction, c0->material.frictionCombine,
                                    c1->material.frictionCombine);
    cp.m_combinedRestitution = Combine(c0->material.bounciness, c1->material.bounciness, c0->material.bounceCombine,
                                       c1->material.bounceCombine);
  }
  constexpr int kFlags = BT_TRIANGLE_CONVEX_DOUBLE_SIDED | BT_TRIANGLE_CONCAVE_DOUBLE_SIDED;
  if (IsEdgeSmoothedMesh(w1, c1)) {
    btAdjustInternalEdgeContacts(cp, w1, w0, partId1, index1, kFlags);
    ReprojectSphere(cp, w0, true, w1);
  } else if (IsEdgeSmoothedMesh(w0, c0)) {
    // The edge utility expects the mesh on side B, so the contact is flipped for the call and
    // flipped back.
    FlipSides(cp);
    btAdjustInternalEdgeContacts(cp, w0, w1, partId0, index0, kFlags);
    FlipSides(cp);
    ReprojectSphere(cp, w1, false, w0);
  }
  return true;
}

bool ChildPairAllowed(const btCollisionShape* a, const btCollisionShape* b) {
  const ColliderRecord* ca = CollisionFilter::ColliderOfShape(a);
  const ColliderRecord* cb = CollisionFilter::ColliderOfShape(b);
  // Shapes without a record, or from different worlds, have no common filter, so the pair is let
  // through.
  if (!ca || !cb || ca->world != cb->world) return true;
  return ca->world->Filter().Allowed(*ca, *cb);
}

}  // namespace

const ColliderRecord* ColliderOfWrapper(const btCollisionObjectWrapper* w) {
  // A triangle inside a mesh is tested through a temporary shape without a record, so the search
  // climbs to the mesh.
  for (; w; w = w->m_parent)
    if (const ColliderRecord* c = CollisionFilter::ColliderOfShape(w->getCollisionShape())) return c;
  return nullptr;
}

void InstallContactCallbacks() {
  // Bullet calls this one only for contacts where an object has CF_CUSTOM_MATERIAL_CALLBACK set.
  gContactAddedCallback = &OnContactAdded;
  gCompoundChildShapePairCallback = &ChildPairAllowed;
  gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
}

}  // namespace engine::detail
