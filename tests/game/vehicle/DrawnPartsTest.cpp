// The vehicles' drawn look (content/vehicles/<Template>.kit) on the real templates: it dresses
// every body its kit names, leaves no plain shape showing there, and touches nothing the physics
// reads; the content check names a kit that does not fit its template.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/ObjectStore.h"
#include "engine/scene/Scene.h"
#include "game/content/GameContent.h"
#include "game/vehicle/DrawnParts.h"

namespace fs = std::filesystem;

namespace {

const fs::path kContent = fs::path(RIDGERUN_SOURCE_DIR) / "content";

// What the physics of a vehicle is made of, object by object: a dressed copy must match a plain one.
std::string PhysicsOf(const engine::GameObject& root) {
  std::ostringstream out;
  for (const engine::Rigidbody* body : root.GetComponentsInChildren<engine::Rigidbody>(true))
    out << body->GetGameObject().Path() << " body " << body->Mass() << (body->IsKinematic() ? " kinematic" : "")
        << "\n";
  for (const engine::Collider* c : root.GetComponentsInChildren<engine::Collider>(true))
    out << c->GetGameObject().Path() << " collider " << c->Enabled() << "\n";
  for (const engine::Joint* j : root.GetComponentsInChildren<engine::Joint>(true))
    out << j->GetGameObject().Path() << " joint\n";
  return out.str();
}

}  // namespace

TEST(DrawnParts, DressesEveryBodyItsKitNamesAndLeavesThePhysicsAlone) {
  engine::Log::SetStderr(false);
  std::string error;
  auto content = game::OpenContent(kContent, nullptr, error);
  ASSERT_TRUE(content) << error;
  engine::ResourceStore& store = *content;
  for (const char* name : {"Moto", "Quad"}) {
    SCOPED_TRACE(name);
    engine::Scene scene;
    engine::Template* vehicle = store.GetTemplate(name);
    ASSERT_NE(vehicle, nullptr);
    engine::GameObject& plain = scene.Instantiate(vehicle->Root(), {0.f, 0.f, 0.f}, engine::Quaternion::Identity());
    engine::GameObject& dressed = scene.Instantiate(vehicle->Root(), {0.f, 0.f, 5.f}, engine::Quaternion::Identity());
    const game::DrawnParts* parts = game::DressVehicle(dressed, name);
    ASSERT_NE(parts, nullptr);
    ASSERT_TRUE(parts->kit);

    // Every prop of the kit found its body: the chassis, both wheels, the rider and each limb.
    EXPECT_EQ(parts->Dressed().size(), parts->kit->props.size());
    for (const char* body : {"Chassis", "RearWheel", "FrontWheel", "Rider", "Head", "ArmLeft", "LegRight"})
      EXPECT_NE(game::FindInTree(dressed, body)->GetTransform().Find("Look"), nullptr) << body;

    // Only the drawn look shows: every enabled mesh is a Look's, one draw a body, whose vertices
    // each point at a texel of its palette holding a colour of the kit.
    for (const engine::MeshRenderer* r : dressed.GetComponentsInChildren<engine::MeshRenderer>(true)) {
      if (!r->Enabled()) continue;
      const std::string path = r->GetGameObject().Path();
      EXPECT_EQ(r->GetGameObject().Name(), "Look") << path;
      ASSERT_TRUE(r->mesh);
      ASSERT_EQ(r->mesh->Submeshes().size(), 1u) << path;
      ASSERT_EQ(r->materials.size(), 1u) << path;
      const std::shared_ptr<engine::Texture> palette = r->materials[0]->MainTexture();
      ASSERT_TRUE(palette) << path;
      EXPECT_EQ(palette->Height(), 1);
      EXPECT_GE(palette->Width(), 2) << path << ": a body of one colour only";
      EXPECT_GT(r->mesh->TriangleCount(), 0u);
      for (const engine::MeshVertex& v : r->mesh->Vertices()) {
        const float texel = v.uv.x * static_cast<float>(palette->Width()) - 0.5f;
        ASSERT_NEAR(texel, std::round(texel), 1e-3f) << path;
        ASSERT_GE(texel, -0.5f);
        ASSERT_LT(texel, static_cast<float>(palette->Width()) - 0.5f);
      }
      const std::vector<uint8_t>& px = palette->Pixels();
      for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
        bool inKit = false;
        for (const auto& [entry, c] : parts->kit->palette)
          inKit = inKit || (std::lround(c.r * 255.f) == px[i] && std::lround(c.g * 255.f) == px[i + 1] &&
                            std::lround(c.b * 255.f) == px[i + 2]);
        EXPECT_TRUE(inKit) << path << " texel " << i / 4;
      }
    }

    // Bodies, masses, colliders and joints are the plain copy's, object for object.
    std::string plainPhysics = PhysicsOf(plain), dressedPhysics = PhysicsOf(dressed);
    EXPECT_FALSE(plainPhysics.empty());
    EXPECT_EQ(dressedPhysics, plainPhysics);
  }
  // A template without a kit keeps its plain shapes.
  engine::Scene scene;
  engine::Template* ghost = store.GetTemplate("MotoGhost");
  ASSERT_NE(ghost, nullptr);
  engine::GameObject& copy = scene.Instantiate(ghost->Root(), {0.f, 0.f, 0.f}, engine::Quaternion::Identity());
  EXPECT_EQ(game::DressVehicle(copy, "MotoGhost"), nullptr);
  engine::Log::SetStderr(true);
}

TEST(DrawnParts, TheContentCheckNamesAKitThatDoesNotFitItsTemplate) {
  const fs::path dir = fs::path(testing::TempDir()) / "drawn-parts-check";
  fs::remove_all(dir);
  fs::create_directories(dir / "vehicles");
  std::ofstream(dir / "vehicles" / "Toy.json") << R"({"template": {"name": "Toy", "children": [{"name": "Wheel"}]}})";
  std::ofstream(dir / "vehicles" / "Toy.kit")
      << "kit Toy\ncolour tyre #202020\nprop Wheel 0.4\n  cylinder 0.7 0.1 tyre at 0 0 0 sides 12\n"
         "prop Sidecar 0.4\n  box 1 1 1 tyre at 0 0 0\n";
  std::ofstream(dir / "vehicles" / "Lost.kit") << "kit Lost\ncolour c #202020\nprop Wheel 0.4\n  ball 1 c at 0 0 0\n";
  std::ofstream(dir / "vehicles" / "Bad.kit")
      << "kit Bad\ncolour c #202020\nprop Wheel 0.4\n  ball 1 c at 0 0 0 sides 40\n";
  engine::Log::SetStderr(false);
  std::ostringstream err;
  EXPECT_EQ(game::CheckVehicleLooks(dir.string(), err), 4) << err.str();
  engine::Log::SetStderr(true);
  const std::string said = err.str();
  EXPECT_NE(said.find("vehicles/Toy.kit:5: the prop 'Sidecar' names no object of Toy.json"), std::string::npos) << said;
  EXPECT_NE(said.find("vehicles/Lost.kit: there is no vehicle template Lost.json"), std::string::npos) << said;
  EXPECT_NE(said.find("vehicles/Bad.kit:4"), std::string::npos) << said;
  EXPECT_NE(said.find("number of sides (3 to 24)"), std::string::npos) << said;
  // The game's own kits fit (check-content registers the content's asset loaders first, too).
  game::RegisterContentAssets(kContent);
  std::ostringstream none;
  EXPECT_EQ(game::CheckVehicleLooks(kContent.string(), none), 0) << none.str();
}
