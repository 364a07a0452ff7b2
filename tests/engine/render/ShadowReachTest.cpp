#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "RenderFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShadowReach.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

// The game's sun: from the upper right, behind the course (it shines toward -x, down and +z).
Quaternion SunToLight() {
  const Vector3 dir = Quaternion::Euler(50.f, -30.f, 0.f) * Vector3::Forward();
  return Quaternion::Inverse(Quaternion::LookRotation(dir, Vector3::Up()));
}

struct SelfCase {
  const char* name;
  std::vector<Vector2> line;
  float shadedFrom, shadedTo;  // x of the ground the line shades itself on (none when equal)
};

// A ground line shades itself only where it folds over as the sun sees it: in front of a step up
// (the sun is on the +x side, 67 degrees up in the x-y plane, so a 2 m step shades about 0.85 m
// before it), never on flat ground, ramps or after a drop.
TEST(ShadowReach, AGroundLineShadesItselfOnlyBeforeAStepUp) {
  const SelfCase cases[] = {
      {"flat", {{0.f, 0.f}, {60.f, 0.f}}, 0.f, 0.f},
      {"ramps and a crest", {{0.f, 0.f}, {20.f, 0.f}, {30.f, 4.f}, {34.f, 4.5f}, {44.f, 0.f}, {60.f, 0.f}}, 0.f, 0.f},
      {"a drop", {{0.f, 2.f}, {30.f, 2.f}, {30.01f, 0.f}, {60.f, 0.f}}, 0.f, 0.f},
      {"a step up", {{0.f, 0.f}, {30.f, 0.f}, {30.01f, 2.f}, {60.f, 2.f}}, 29.1f, 30.f},
  };
  for (const SelfCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = Mesh::ExtrudeProfile(c.line, 8.f, 0.f);
    const std::vector<bool> shaded = SelfShadowedChunks(*mesh, Matrix4::Identity(), SunToLight(), false);
    ASSERT_EQ(shaded.size(), mesh->Chunks().size());
    bool any = false;
    for (size_t k = 0; k < shaded.size(); ++k) {
      const Bounds& b = mesh->Chunks()[k].bounds;
      const bool reached = b.max.x >= c.shadedFrom && b.min.x <= c.shadedTo;
      if (shaded[k]) {
        any = true;
        EXPECT_TRUE(reached) << "chunk from x " << b.min.x << " to " << b.max.x << " is marked";
      } else if (c.shadedTo > c.shadedFrom && b.max.y < 1.f) {
        EXPECT_FALSE(b.min.x < c.shadedFrom - 0.5f && b.max.x > c.shadedTo) << "the step's shadow is missed";
      }
    }
    EXPECT_EQ(any, c.shadedTo > c.shadedFrom);
  }
}

TEST(ShadowReach, ACasterReachesWhatTheLightMeetsBeyondItAndNothingElse) {
  const Vector3 travel = (Quaternion::Euler(50.f, -30.f, 0.f) * Vector3::Forward()).Normalized();
  const Bounds rider{{-0.5f, 1.f, -0.3f}, {0.5f, 2.f, 0.3f}};
  // Ground 0.1 m thick: a 4 x 2 m piece below the rider, where the light lands (toward -x and +z),
  // in front of the rider (toward the camera, -z) and on the sun's side (+x).
  auto piece = [](float x, float z) { return Bounds{{x, -0.1f, z}, {x + 4.f, 0.f, z + 2.f}}; };
  EXPECT_TRUE(CanShade(rider, piece(-2.f, 0.f), travel, 0.f));
  EXPECT_TRUE(CanShade(rider, piece(-4.f, 1.f), travel, 0.f)) << "down the light from the rider";
  EXPECT_FALSE(CanShade(rider, piece(-2.f, -4.f), travel, 0.f)) << "toward the camera: the light goes away from it";
  EXPECT_FALSE(CanShade(rider, piece(2.f, 0.f), travel, 0.f)) << "on the sun's side";
  EXPECT_FALSE(CanShade(rider, {{-0.5f, 3.f, -0.3f}, {0.5f, 4.f, 0.3f}}, travel, 0.f)) << "above it, nearer the sun";
  // A box that only just misses is reached once the lookup's reach is counted.
  EXPECT_FALSE(CanShade(rider, piece(-2.f, -1.6f), travel, 0.f));
  EXPECT_TRUE(CanShade(rider, piece(-2.f, -1.6f), travel, 0.1f));
  // Near the map's edge the lookup reads the edge's texels, so such a caster may reach anything.
  EXPECT_TRUE(NearMapEdge({0.9f, 0.98f, 0.f, 0.1f, -0.5f, -0.4f}, 0.05f));
  EXPECT_FALSE(NearMapEdge({0.2f, 0.5f, -0.3f, 0.1f, -0.5f, -0.4f}, 0.05f));
}

using ShadowReceivers = testing::OffscreenTest;

// A course with a step up and a ramp, a block hanging over it and a cube on it, under the game's
// sun: drawn with the lookup only where shadows can fall, the picture is the one drawn with the
// lookup everywhere but for the shadow map's faint speckles on open ground (a lost shadow would
// darken by far more), and far fewer triangles pay for it.
TEST_F(ShadowReceivers, LimitingTheLookupToWhereShadowsFallKeepsThePicture) {
  Scene scene;
  GameObject& cam = scene.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.GetTransform().SetPosition({2.f, 7.f, -30.f});
  cam.GetTransform().SetEulerAngles({12.f, 0.f, 0.f});
  cam.AddComponent<Camera>();
  GameObject& sun = scene.CreateObject("Sun");
  sun.GetTransform().SetEulerAngles({50.f, -30.f, 0.f});
  sun.AddComponent<Light>().shadows = LightShadows::Soft;
  GameObject& ground = scene.CreateObject("Ground");
  auto& g = ground.AddComponent<MeshRenderer>();
  g.shape = MeshShape::Profile;
  g.profile = {{-60.f, 0.f}, {-4.f, 0.f}, {-3.99f, 1.5f}, {3.f, 1.5f}, {9.f, 3.f}, {14.f, 0.f}, {60.f, 0.f}};
  g.profileDepth = 8.f;
  g.profileBaseDepth = 0.f;
  g.color = {0.6f, 0.56f, 0.5f, 1.f};
  for (const auto& [shape, size, at] : {std::tuple{MeshShape::Box, Vector3{1.5f, 1.f, 1.f}, Vector3{-8.f, 2.5f, 0.f}},
                                        std::tuple{MeshShape::Box, Vector3{1.f, 1.f, 1.f}, Vector3{6.f, 2.8f, 1.f}}}) {
    GameObject& o = scene.CreateObject("Caster");
    o.GetTransform().SetPosition(at);
    auto& r = o.AddComponent<MeshRenderer>();
    r.shape = shape;
    r.size = size;
    r.color = {0.8f, 0.2f, 0.2f, 1.f};
  }
  Renderer* renderer = nullptr;
  auto draw = [&](bool limit) {
    PixelImage image;
    for (int i = 0; i < 3; ++i) {  // the same picture from the first frame on
      if (renderer) renderer->Settings().limitShadowReceivers = limit;
      image = Frame(scene);
      renderer = scene.GetSystem<Renderer>();
    }
    return std::pair{image, renderer ? renderer->Stats().lookupTriangles : 0LL};
  };
  const auto [everywhere, allLookups] = draw(false);
  const auto [limited, fewLookups] = draw(true);
  Keep(everywhere, "shadow_lookup_everywhere");
  Keep(limited, "shadow_lookup_limited");
  ASSERT_EQ(everywhere.width, limited.width);
  int differ = 0;
  float most = 0.f;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Color a = everywhere.At(x, y), b = limited.At(x, y);
      const float d = std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
      differ += d > 0.f ? 1 : 0;
      most = std::max(most, d);
    }
  EXPECT_LE(differ, kWidth * kHeight / 1000);
  EXPECT_LE(most, 10.f / 255.f);
  // The two boxes shade themselves and keep the lookup on all their 24 triangles.
  const long long boxes = 24;
  EXPECT_GT(allLookups, boxes);
  EXPECT_LT((fewLookups - boxes) * 2, allLookups - boxes) << "most of the ground lies in no shadow";
}

}  // namespace
}  // namespace engine
