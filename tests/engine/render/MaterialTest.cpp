/*
 * Checks how a renderer builds and shares its materials, how materials store named properties, and
 * whether generated meshes have the right size, winding and triangle count. The renderer tests go
 * through EnsureBuilt, which makes mesh and material from the look fields, and through the
 * difference between a shared material and a renderer's own instance. The mesh tests need no scene
 * and read bounds, vertices and indices directly.
 */
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

TEST(MeshRendererMaterials, TheMadeMaterialFollowsTheLookFieldsUntilReplaced) {
  Scene scene;
  auto& r = scene.CreateObject("Cube").AddComponent<MeshRenderer>();
  r.shape = MeshShape::Box;
  r.color = Color::Red();
  r.EnsureBuilt();
  ASSERT_NE(r.mesh, nullptr);
  // Six faces of two triangles each.
  EXPECT_EQ(r.mesh->TriangleCount(), 12u);
  EXPECT_EQ(r.SharedMaterial()->GetColor(), Color::Red());
  // A ghost look put in by code stays as it is.
  r.materials = {Material::Ghost()};
  // A second build must not replace the assigned material with one made from the color field,
  // which is still red.
  r.EnsureBuilt();
  EXPECT_EQ(r.SharedMaterial()->blend, BlendMode::Transparent);
  EXPECT_LT(r.SharedMaterial()->GetColor().a, 1.f);
}

TEST(MeshRendererMaterials, OwnInstancesLeaveTheSharedMaterialAlone) {
  Scene scene;
  auto belt = Material::Lit(Color::White(), Texture::Checker(8, 2, Color::White(), Color::Black()));
  auto& a = scene.CreateObject("BeltA").AddComponent<MeshRenderer>();
  auto& b = scene.CreateObject("BeltB").AddComponent<MeshRenderer>();
  a.materials = {belt};
  b.materials = {belt};
  // Asking for a slot's material gives this renderer its own instance in place of the shared one,
  // so later changes stay with it. SharedMaterial makes no such copy.
  Material* own = a.GetMaterial(0);
  ASSERT_NE(own, nullptr);
  own->SetTextureOffset("_MainTex", {5.f, 0.f});
  EXPECT_EQ(a.GetMaterial(0), own) << "the instance is kept";
  EXPECT_EQ(a.GetMaterial(0)->GetTextureOffset("_MainTex"), (Vector2{5.f, 0.f}));
  EXPECT_EQ(belt->GetTextureOffset("_MainTex"), (Vector2{0.f, 0.f}));
  EXPECT_EQ(b.SharedMaterial()->GetTextureOffset("_MainTex"), (Vector2{0.f, 0.f}));
  EXPECT_EQ(a.GetMaterial(3), nullptr) << "no such slot";
}

TEST(Materials, NamedPropertiesAndTheSkyDefaults) {
  auto sky = Material::ProceduralSky();
  EXPECT_FLOAT_EQ(sky->GetFloat("_Exposure"), 1.3f);
  EXPECT_FLOAT_EQ(sky->GetFloat("_AtmosphereThickness"), 1.f);
  sky->SetFloat("_Exposure", 2.f);
  EXPECT_FLOAT_EQ(sky->GetFloat("_Exposure"), 2.f);
  EXPECT_FLOAT_EQ(sky->GetFloat("_Missing", -1.f), -1.f);
  // Reading with a fallback must not create the property.
  EXPECT_FALSE(sky->HasFloat("_Missing"));
  Material m;
  m.SetVector("_Wind", {1.f, 2.f, 3.f});
  EXPECT_EQ(m.GetVector("_Wind"), (Vector3{1.f, 2.f, 3.f}));
  EXPECT_EQ(m.GetTextureScale("_MainTex"), (Vector2{1.f, 1.f}));
}

TEST(ProceduralMeshes, ShapesHaveTheirSizeAndFaceOutward) {
  struct Case {
    const char* name;
    std::shared_ptr<Mesh> mesh;
    Vector3 size;
  };
  // The cylinder and capsule take a radius, so 0.5 gives a width of 1, and the capsule's 3 is its
  // full height, caps included. The ramp's profile is 4 long and 1 high, extruded 2 across.
  const Case cases[] = {
      {"box", Mesh::Box({2.f, 3.f, 4.f}), {2.f, 3.f, 4.f}},
      {"cylinder", Mesh::Cylinder(0.5f, 2.f), {1.f, 2.f, 1.f}},
      {"sphere", Mesh::Sphere(1.f), {2.f, 2.f, 2.f}},
      {"capsule", Mesh::Capsule(0.5f, 3.f), {1.f, 3.f, 1.f}},
      {"closed ramp", Mesh::ExtrudeProfile({{0, 0}, {4, 0}, {4, 1}}, 2.f, 0.f, true), {4.f, 1.f, 2.f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vector3 size = c.mesh->LocalBounds().Size();
    EXPECT_TRUE(Vector3::Approximately(size, c.size, 1e-3f)) << size.x << " " << size.y << " " << size.z;
    // Every triangle winds counter-clockwise seen from outside, so in this left-handed world its
    // cross product points inward, toward the centre.
    const auto& v = c.mesh->Vertices();
    const auto& idx = c.mesh->Indices();
    // The centre works as a reference point because these shapes are convex. For the ramp it is
    // (2, 0.5, 0), on the slope itself, so the slope's triangles give about 0 and need the small
    // tolerance below.
    const Vector3 centre = c.mesh->LocalBounds().Center();
    int outward = 0, triangles = 0;
    for (size_t t = 0; t < idx.size(); t += 3) {
      const Vector3 a = v[idx[t]].position, b = v[idx[t + 1]].position, d = v[idx[t + 2]].position;
      const Vector3 cross = Vector3::Cross(b - a, d - a);
      if (cross.SqrMagnitude() < 1e-12f) continue;  // the poles' collapsed triangles
      ++triangles;
      outward += Vector3::Dot(cross, (a + b + d) / 3.f - centre) <= 1e-6f ? 1 : 0;
    }
    EXPECT_EQ(outward, triangles);
  }
}

TEST(ProceduralMeshes, ACourseProfileIsExtrudedAcrossTheCourse) {
  const std::vector<Vector2> profile = {{0, 0}, {10, 2}, {20, 0}, {30, 1}};
  auto surface = Mesh::ExtrudeProfile(profile, 6.f, 0.f);
  // The segments are about 10.2, 10.2 and 10.05 m long, so each is cut into 3 pieces of at most 4
  // m, 9 in all. Times 3 strips across the 6 m and 2 triangles, that makes 54.
  EXPECT_EQ(surface->TriangleCount(), 54u) << "two triangles per piece of a segment (at most 4 m long) and strip (2 m)";
  const Bounds b = surface->LocalBounds();
  EXPECT_FLOAT_EQ(b.min.z, -3.f);
  EXPECT_FLOAT_EQ(b.max.z, 3.f);
  EXPECT_FLOAT_EQ(b.max.x, 30.f);
  auto solid = Mesh::ExtrudeProfile(profile, 6.f, 2.f);
  EXPECT_FLOAT_EQ(solid->LocalBounds().min.y, -2.f) << "side walls reach below the lowest point";
  // Each of the two walls has the same 9 pieces with 2 triangles each, hence 18. Equal cuts let
  // the walls share their edge points with the surface.
  EXPECT_EQ(solid->TriangleCount(), 54u + 2u * 18u) << "and the side walls cut along alike";
  EXPECT_EQ(Mesh::ExtrudeProfile({{0, 0}}, 6.f)->TriangleCount(), 0u) << "one point makes nothing";
}

}  // namespace
}  // namespace engine
