// The finish gate's burst of streamers, on the real gate template and real physics: the rider's
// vehicle crossing the line sets it off once; anything else crossing (a ghost, a crate) does not.

#include <gtest/gtest.h>

#include <string>

#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/ObjectStore.h"
#include "game/course/FinishBurst.h"
#include "game/vehicle/Motorcycle_Controller.h"
#include "game/vehicle/RideFixture.h"

namespace {

class FinishBurstTest : public ::testing::Test, public ridetest::ContentWorld {
protected:
  game::FinishBurst& PlaceGate() {
    engine::Template* t = store->GetTemplate("FinishGate");
    EXPECT_NE(t, nullptr);
    engine::GameObject& o = scene.Instantiate(t->Root(), {0.f, 0.f, 0.f}, engine::Quaternion::Identity());
    return *o.GetComponent<game::FinishBurst>();
  }
  // A ball rolling through the gate, part of a vehicle with a controller or of something without.
  engine::Rigidbody& Ball(bool ridden) {
    engine::GameObject& root = scene.CreateObject(ridden ? "Moto" : "Crate");
    if (ridden) root.AddComponent<game::Motorcycle_Controller>();
    return RollingBall("Player", &root.GetTransform());
  }
  int Streamers(const game::FinishBurst& gate) const {
    int n = 0;
    for (const engine::ParticleSystem* p : gate.GetGameObject().GetComponentsInChildren<engine::ParticleSystem>())
      n += p->ParticleCount();
    return n;
  }
  void Run(double seconds) {
    for (int i = 0; i < int(seconds * 60); ++i) scene.RunFrame(1.0 / 60.0);
  }
};

TEST_F(FinishBurstTest, OnlyTheRiddenVehicleCrossingTheLineThrowsTheStreamersAndOnlyOnce) {
  game::FinishBurst& gate = PlaceGate();
  engine::Rigidbody& crate = Ball(false);
  Run(0.6);
  ASSERT_GT(crate.Position().x, 1.f) << "the crate went through";
  EXPECT_FALSE(gate.HasBurst());
  EXPECT_EQ(Streamers(gate), 0);

  engine::Rigidbody& bike = Ball(true);
  Run(0.5);
  ASSERT_GT(bike.Position().x, 1.f) << "the bike went through";
  EXPECT_TRUE(gate.HasBurst());
  const int thrown = Streamers(gate);
  EXPECT_GT(thrown, game::FinishBurst::kCount * 2);  // three colours, a few already run out at most

  // Back through the line: no second burst; the first runs out.
  bike.SetVelocity({-10.f, 0.f, 0.f});
  Run(0.5);
  bike.SetVelocity({10.f, 0.f, 0.f});
  Run(3.5);
  EXPECT_EQ(Streamers(gate), 0);
}

}  // namespace
