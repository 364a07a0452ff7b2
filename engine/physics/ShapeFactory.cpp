/*
 * Turns one collider's settings into a Bullet shape with a volume and an inertia per kilogram, and
 * merges several such parts into one centre-of-mass frame. BuildLeafShape clears the record, drops
 * the signs of the scale and picks a builder by shape kind, which fills the record.
 * ComputeMassFrame later weighs the parts by those volumes, once the caller has placed them in the
 * body's frame. A triangle mesh shape reads vertices and indices straight from arrays in the
 * record, so the arrays and the shape must live and move together.
 */
#include "engine/physics/ShapeFactory.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Records.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"

namespace engine::detail {
namespace {

constexpr float kMinExtent = 1e-4f;        // metres: smaller shapes are grown to this
constexpr btScalar kConvexMargin = 0.04f;  // Bullet's usual collision margin, metres
constexpr btScalar kHullMargin = 0.005f;   // hulls grow outward by their margin: keep it small

Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

float MaxComponent(Vector3 v) { return std::max(v.x, std::max(v.y, v.z)); }

void BuildBox(const BoxCollider& box, Vector3 scale, ColliderRecord& out) {
  const Vector3 size = Vector3::Scale(Abs(box.Size()), scale);
  // Bullet takes half sizes. A size of 0 on an axis becomes a half size of 1e-4, so a flat box
  // still has a volume and a non-zero inertia.
  const btVector3 half(std::max(size.x * 0.5f, kMinExtent), std::max(size.y * 0.5f, kMinExtent),
                       std::max(size.z * 0.5f, kMinExtent));
  // With half sizes 1, 0.05 and 1 the margin becomes 0.05 * 0.2 = 0.01 instead of 0.04.
  auto shape = std::make_unique<btBoxShape>(half);
  // The margin lies inside a box: keep it well within thin boxes.
  shape->setMargin(std::min(kConvexMargin, half[half.minAxis()] * btScalar(0.2)));
  out.volume = 8.f * half.x() * half.y() * half.z();
  // In half sizes the solid box formula divides by 3 rather than 12. A 1 m cube gives (0.25 +
  // 0.25) / 3 = 1/6 on each axis, the same value ComputeMassFrame uses for a body with no parts.
  out.unitInertia = btVector3(half.y() * half.y() + half.z() * half.z(), half.x() * half.x() + half.z() * half.z(),
                              half.x() * half.x() + half.y() * half.y()) /
                    btScalar(3);
  out.shape = std::move(shape);
}

void BuildSphere(const SphereCollider& sphere, Vector3 scale, ColliderRecord& out) {
  // A sphere cannot stretch, so the largest axis wins: radius 0.5 under scale (1, 2, 3) becomes
  // 1.5.
  const float r = std::max(std::fabs(sphere.Radius()) * MaxComponent(scale), kMinExtent);
  out.shape = std::make_unique<btSphereShape>(r);
  out.volume = 4.f / 3.f * Mathf::kPi * r * r * r;
  const float i = 0.4f * r * r;
  out.unitInertia = btVector3(i, i, i);
}

void BuildCapsule(const CapsuleCollider& capsule, Vector3 scale, ColliderRecord& out) {
  const int axis = Mathf::Clamp(capsule.Direction(), 0, 2);
  const float axisScale = scale[axis];
  // The two axes other than the capsule's own, wrapping round: for axis 2 these are 0 and 1. The
  // larger one scales the radius, to keep the cross-section round.
  const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
  const float r = std::max(std::fabs(capsule.Radius()) * across, kMinExtent);
  // Height() counts the caps, Bullet's height does not. Height 2 with radius 0.5 leaves a straight
  // part of 1; a height below the diameter gives 0, which is a plain sphere.
  const float h = std::max(std::fabs(capsule.Height()) * axisScale - 2.f * r, 0.f);  // straight part
  if (axis == 0)
    out.shape = std::make_unique<btCapsuleShapeX>(r, h);
  else if (axis == 1)
    out.shape = std::make_unique<btCapsuleShape>(r, h);
  else
    out.shape = std::make_unique<btCapsuleShapeZ>(r, h);
  // Exact moments of a cylinder with two hemispherical caps, per kilogram.
  const float cylinder = Mathf::kPi * r * r * h;
  const float caps = 4.f / 3.f * Mathf::kPi * r * r * r;
  out.volume = cylinder + caps;
  const float mc = cylinder / out.volume, ms = caps / out.volume;
  const float along = mc * r * r * 0.5f + ms * 0.4f * r * r;
  // The caps' term moves each hemisphere's inertia from its flat face to the capsule's middle;
  // 3r/8 is the distance from that face to the hemisphere's centroid. With h = 0 the whole
  // expression falls back to 0.4 r², the value for a sphere.
  const float perpendicular = mc * (h * h / 12.f + r * r / 4.f) + ms * (0.4f * r * r + h * h / 4.f + 3.f * h * r / 8.f);
  btVector3 inertia(perpendicular, perpendicular, perpendicular);
  inertia[axis] = along;
  out.unitInertia = inertia;
}

// On failure `error` holds only the end of a sentence, because RebuildLeaf puts the collider's
// type and object path in front of it.
bool BuildMesh(const MeshCollider& mesh, Vector3 scale, ColliderRecord& out, std::string& error) {
  std::vector<Vector3> vertices;
  std::vector<int> triangles;
  mesh.BuildTriangles(vertices, triangles);
  for (const Vector3& v : vertices)
    if (!v.IsFinite()) {
      error = "has a vertex that is not a finite number; fix the mesh data";
      return false;
    }
  if (mesh.Convex()) {
    if (vertices.size() < 4) {
      error = "needs at least 4 vertices for a convex hull";
      return false;
    }
    auto hull = std::make_unique<btConvexHullShape>();
    // The `false` puts off the bounds update for each point; recalcLocalAabb then does it once for
    // the whole hull.
    for (const Vector3& v : vertices) hull->addPoint(ToBt(Vector3::Scale(v, scale)), false);
    hull->recalcLocalAabb();
    hull->setMargin(kHullMargin);
    btVector3 min, max;
    hull->getAabb(btTransform::getIdentity(), min, max);
    const btVector3 extent = max - min;
    // A hull's volume and inertia are taken from its bounding box, as Bullet does.
    out.volume = std::max(float(extent.x() * extent.y() * extent.z()), kMinExtent * kMinExtent * kMinExtent);
    out.unitInertia =
        btVector3(extent.y() * extent.y() + extent.z() * extent.z(), extent.x() * extent.x() + extent.z() * extent.z(),
                  extent.x() * extent.x() + extent.y() * extent.y()) /
        btScalar(12);
    out.shape = std::move(hull);
    return true;
  }
  if (triangles.size() < 3) {
    error = "has no triangles; give vertices and triangles, or a profile of at least two points";
    return false;
  }
  out.meshVertices.clear();
  for (const Vector3& v : vertices) {
    const Vector3 s = Vector3::Scale(v, scale);
    out.meshVertices.insert(out.meshVertices.end(), {s.x, s.y, s.z});
  }
  // One or two left-over indices that make no full triangle are dropped: 8 indices become 6. At
  // least one triangle remains because of the size check above.
  out.meshIndices.assign(triangles.begin(), triangles.end() - static_cast<long>(triangles.size() % 3));
  // Bullet follows these indices through raw pointers without a range check, so a bad one has to
  // be caught before the mesh is handed over.
  for (int index : out.meshIndices)
    if (index < 0 || index >= static_cast<int>(vertices.size())) {
      error = "has a triangle index " + std::to_string(index) + " outside 0.." + std::to_string(vertices.size() - 1) +
              "; fix the triangles list";
      return false;
    }
  // Bullet stores these pointers and copies nothing. From here on the two arrays must not be
  // resized or freed while the shape exists.
  btIndexedMesh part;
  part.m_numTriangles = static_cast<int>(out.meshIndices.size() / 3);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(out.meshIndices.data());
  part.m_triangleIndexStride = 3 * sizeof(int);
  part.m_numVertices = static_cast<int>(vertices.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(out.meshVertices.data());
  part.m_vertexStride = 3 * sizeof(float);
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = PHY_FLOAT;
  out.meshInterface = std::make_unique<btTriangleIndexVertexArray>();
  out.meshInterface->addIndexedMesh(part, PHY_INTEGER);
  auto shape = std::make_unique<btBvhTriangleMeshShape>(out.meshInterface.get(), true, true);
  // Edge information lets contacts slide smoothly from one triangle to its neighbour.
  out.edgeInfo = std::make_unique<btTriangleInfoMap>();
  // This also stores the map's address in the shape, which is why the record owns it next to the
  // mesh interface.
  btGenerateInternalEdgeInfo(shape.get(), out.edgeInfo.get());
  out.shape = std::move(shape);
  out.concave = true;
  // A surface has no volume to weigh. Zero is enough because RebuildBody accepts concave parts on
  // kinematic bodies only, and those get zero mass and inertia.
  out.volume = 0.f;
  out.unitInertia = btVector3(0, 0, 0);
  return true;
}

}  // namespace

bool BuildLeafShape(const Collider& collider, Vector3 scale, ColliderRecord& out, std::string& error) {
  // The shape goes first since it points to the edge map and the mesh interface, and the interface
  // in turn points into the arrays cleared below.
  out.shape.reset();
  out.edgeInfo.reset();
  out.meshInterface.reset();
  out.meshVertices.clear();
  out.meshIndices.clear();
  out.concave = false;
  scale = Abs(scale);
  switch (collider.Shape()) {
    case ColliderShape::Box:
      BuildBox(static_cast<const BoxCollider&>(collider), scale, out);
      break;
    case ColliderShape::Sphere:
      BuildSphere(static_cast<const SphereCollider&>(collider), scale, out);
      break;
    case ColliderShape::Capsule:
      BuildCapsule(static_cast<const CapsuleCollider&>(collider), scale, out);
      break;
    case ColliderShape::ConvexMesh:
    case ColliderShape::TriangleMesh:
      if (!BuildMesh(static_cast<const MeshCollider&>(collider), scale, out, error)) {
        out.shape.reset();
        return false;
      }
      break;
  }
  // Leads from a Bullet shape back to its record, so the record must keep its address while the
  // shape is in use.
  out.shape->setUserPointer(&out);
  return true;
}

btTransform ColliderWorldFrame(const Collider& collider) {
  const Transform& t = collider.GetTransform();
  const bool mesh = collider.Shape() == ColliderShape::ConvexMesh || collider.Shape() == ColliderShape::TriangleMesh;
  // The centre of a box, sphere or capsule goes through the object's full transform, scale
  // included. The frame itself carries no scale, because the shapes are already built at their
  // final size.
  const Vector3 origin = mesh ? t.Position() : t.TransformPoint(collider.Center());
  return ToBt(origin, t.Rotation());
}

void ComputeMassFrame(const std::vector<MassPart>& parts, btTransform& principal, btVector3& unitInertia) {
  if (parts.empty()) {
    principal.setIdentity();
    unitInertia = btVector3(1, 1, 1) / btScalar(6);  // a 1 m cube
    return;
  }
  if (parts.size() == 1) {
    // A single part's frame already lies at its centre along its principal axes, so nothing needs
    // solving. RebuildBody relies on getting exactly this frame back when it uses a lone shape
    // without a compound.
    principal = parts[0].frame;
    unitInertia = parts[0].unitInertia;
    return;
  }
  double total = 0;
  for (const MassPart& p : parts) total += p.volume;
  std::vector<btScalar> weight(parts.size());
  // Volumes 3 and 1 give weights 0.75 and 0.25. When the volumes add up to zero, as with triangle
  // meshes alone, the parts count equally, which avoids a division by zero.
  for (size_t i = 0; i < parts.size(); ++i)
    weight[i] = total > 0 ? btScalar(parts[i].volume / total) : btScalar(1.0 / double(parts.size()));

  btVector3 centre(0, 0, 0);
  for (size_t i = 0; i < parts.size(); ++i) centre += parts[i].frame.getOrigin() * weight[i];

  btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
  for (size_t i = 0; i < parts.size(); ++i) {
    const btMatrix3x3& r = parts[i].frame.getBasis();
    btMatrix3x3 local = r.scaled(parts[i].unitInertia) * r.transpose();  // R diag(I) R^T
    const btVector3 d = parts[i].frame.getOrigin() - centre;
    const btScalar d2 = d.length2();
    // Parallel axis theorem, d² I - d dᵀ. Two equal parts at x = -1 and x = 1 have their centre at
    // 0, and the shift adds 1 to the y and z moments and nothing to x.
    btMatrix3x3 shift(d2 - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(),  //
                      -d.y() * d.x(), d2 - d.y() * d.y(), -d.y() * d.z(),  //
                      -d.z() * d.x(), -d.z() * d.y(), d2 - d.z() * d.z());
    for (int row = 0; row < 3; ++row) tensor[row] += (local[row] + shift[row]) * weight[i];
  }
  btMatrix3x3 axes;
  // Leaves the principal moments on the tensor's diagonal and their directions in `axes`, stopping
  // after 32 rotations at the latest.
  tensor.diagonalize(axes, btScalar(1e-9), 32);
  principal.setBasis(axes);
  principal.setOrigin(centre);
  // Bullet reads a moment of exactly 0 as infinite resistance to turning about that axis, so each
  // one is kept slightly above it.
  const btScalar floor = btScalar(1e-9);
  unitInertia = btVector3(std::max(tensor[0][0], floor), std::max(tensor[1][1], floor), std::max(tensor[2][2], floor));
}

}  // namespace engine::detail
