#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSynth.h"
#include "engine/physics/SphereCollider.h"
#include "game/course/ActivateOnTrigger.h"
#include "game/course/CourseWorld.h"
#include "game/course/PlaySoundOnCollision.h"
#include "game/course/ResetDynamicObject.h"
#include "game/course/RigidbodyMoveOnTrigger.h"

namespace {

using coursetest::CourseWorld;
using coursetest::kStep;
using engine::Vector3;

class MoversTest : public CourseWorld {
protected:
  // A ball rolling through x = 0 along +x at 10 m/s from x = -2, weightless.
  engine::Rigidbody& Ball(const std::string& tag, float z = 0.f) {
    engine::GameObject& o = scene.CreateObject("Ball");
    o.SetTag(tag);
    o.GetTransform().SetPosition({-2.f, 0.f, z});
    o.AddComponent<engine::SphereCollider>().SetRadius(0.2f);
    auto& body = o.AddComponent<engine::Rigidbody>();
    body.SetUseGravity(false);
    body.SetVelocity({10.f, 0.f, 0.f});
    return body;
  }
  // A held body far from everything, weightless so that only the release force moves it.
  engine::Rigidbody& Held(const std::string& name, float x) {
    auto* body = Box(name, {x, 20.f, 0.f}, {0.5f, 0.5f, 0.5f}, 1.f).GetComponent<engine::Rigidbody>();
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    return *body;
  }
};

// The first tagged entry releases every listed body once, in order, each with the force for one
// step and one log line; untagged entries before it and tagged ones after it change nothing.
TEST_F(MoversTest, AReleaseTriggerFiresOnceWithOneLogLinePerBody) {
  engine::GameObject& trigger = Trigger("Release", {0.f, 0.f, 0.f}, {1.f, 2.f, 2.f});
  auto& release = trigger.AddComponent<game::RigidbodyMoveOnTrigger>();
  engine::Rigidbody& a = Held("PlankA", 10.f);
  engine::Rigidbody& b = Held("PlankB", 20.f);
  release._ObjectsToEnable = {&a, nullptr, &b};

  Ball("Untagged");
  Step(30);
  EXPECT_FALSE(release.HasTriggered());
  EXPECT_TRUE(a.IsKinematic());

  Ball("Player");
  Step(30);
  Ball("Player");  // the rear wheel after the front one
  Step(30);
  EXPECT_TRUE(release.HasTriggered());
  EXPECT_FALSE(a.IsKinematic());
  EXPECT_FALSE(b.IsKinematic());
  EXPECT_EQ(LogCount("[course] RigidbodyMoveOnTrigger PlankA with force (0.0, -0.1, 0.0)"), 1);
  EXPECT_EQ(LogCount("[course] RigidbodyMoveOnTrigger PlankB with force (0.0, -0.1, 0.0)"), 1);
  EXPECT_EQ(log.size(), 2u);
  // 0.1 N for one 0.02 s step on 1 kg: 0.002 m/s downward, kept since.
  EXPECT_NEAR(a.Velocity().y, -0.002f, 1e-5f);
  EXPECT_NEAR(b.Velocity().y, -0.002f, 1e-5f);
}

TEST_F(MoversTest, TheReleaseForceIsLoggedWithOneDecimalPerComponent) {
  engine::GameObject& trigger = Trigger("Release", {0.f, 0.f, 0.f}, {1.f, 2.f, 2.f});
  auto& release = trigger.AddComponent<game::RigidbodyMoveOnTrigger>();
  engine::Rigidbody& rock = Held("Rock", 10.f);
  release._ObjectsToEnable = {&rock};
  release._ForceToAdd = {12.26f, -3.04f, 0.f};
  Ball("Player");
  Step(30);
  EXPECT_EQ(LogCount("[course] RigidbodyMoveOnTrigger Rock with force (12.3, -3.0, 0.0)"), 1);
  EXPECT_NEAR(rock.Velocity().x, 12.26f * kStep, 1e-4f);
}

// A body that has fallen and lies still is put back at its start pose, at rest, at every
// multiple of the period after its creation, and falls again.
TEST_F(MoversTest, AResetPutsAFallenBodyBackAtEachMultipleOfItsPeriod) {
  Box("Ground", {0.f, -0.5f, 0.f}, {20.f, 1.f, 20.f}, 0.f);
  engine::GameObject* crate = nullptr;
  game::ResetDynamicObject* reset = nullptr;
  {
    engine::Scene::BuildScope build(scene);
    crate = &Box("Crate", {1.f, 2.f, 0.f}, {0.5f, 0.5f, 0.5f}, 1.f);
    crate->GetTransform().SetRotation(engine::Quaternion::Euler({0.f, 0.f, 30.f}));
    reset = &crate->AddComponent<game::ResetDynamicObject>();
    reset->_ResetTimer = 1.5f;
  }
  auto* body = crate->GetComponent<engine::Rigidbody>();
  EXPECT_EQ(reset->OriginalPosition(), Vector3(1.f, 2.f, 0.f));
  for (int cycle = 1; cycle <= 2; ++cycle) {
    SCOPED_TRACE(cycle);
    // Fallen and at rest a little before the reset.
    while (scene.GetClock().gameTime < 1.5 * cycle - 0.1) Step();
    EXPECT_LT(body->Position().y, 0.4f);
    EXPECT_LT(body->Velocity().Magnitude(), 0.05f);
    double resetAt = -1.0;
    while (resetAt < 0.0 && scene.GetClock().gameTime < 1.5 * cycle + 0.1) {
      const double frameStart = scene.GetClock().gameTime;
      Step();
      if (body->Position().y > 1.9f) resetAt = frameStart;
    }
    ASSERT_GE(resetAt, 0.0) << "put back";
    EXPECT_NEAR(resetAt, 1.5 * cycle, kStep + 1e-6);
    EXPECT_NEAR(body->Position().x, 1.f, 1e-5f);
    EXPECT_NEAR(body->Position().y, 2.f, 1e-5f);
    EXPECT_NEAR(body->Rotation().EulerAngles().z, 30.f, 0.01f);
    EXPECT_EQ(body->Velocity(), Vector3());
    EXPECT_EQ(body->AngularVelocity(), Vector3());
    Step(5);
    EXPECT_LT(body->Position().y, 2.f) << "falls again";
  }
}

// Recorded at the world origin, the object is only stopped at each reset; without a rigid body
// it is only moved back.
TEST_F(MoversTest, AResetAtTheOriginOnlyStopsAndABodilessObjectIsOnlyMoved) {
  engine::GameObject* drifter = nullptr;
  engine::GameObject* marker = nullptr;
  {
    engine::Scene::BuildScope build(scene);
    drifter = &Box("Drifter", {0.f, 0.f, 0.f}, {0.5f, 0.5f, 0.5f}, 1.f);
    drifter->AddComponent<game::ResetDynamicObject>()._ResetTimer = 0.5f;
    marker = &scene.CreateObject("Marker");
    marker->GetTransform().SetPosition({5.f, 1.f, 0.f});
    marker->AddComponent<game::ResetDynamicObject>()._ResetTimer = 0.5f;
  }
  auto* body = drifter->GetComponent<engine::Rigidbody>();
  body->SetUseGravity(false);
  body->SetVelocity({3.f, 0.f, 0.f});
  marker->GetTransform().SetPosition({7.f, 1.f, 0.f});
  Step(26);
  EXPECT_EQ(body->Velocity(), Vector3()) << "stopped";
  EXPECT_GT(body->Position().x, 1.4f) << "not moved back to the origin";
  EXPECT_EQ(marker->GetTransform().Position(), Vector3(5.f, 1.f, 0.f));
}

// Enabled, the reveal trigger hides every active object of its hierarchy but its own; the first
// tagged entry shows them again, nested ones too; objects hidden from the start stay hidden;
// enabled again after the reveal it hides them for good.
TEST_F(MoversTest, ARevealTriggerShowsItsHiddenHierarchyOnceForGood) {
  engine::GameObject* root = nullptr;
  engine::GameObject *deck = nullptr, *rail = nullptr, *lamp = nullptr, *spare = nullptr;
  game::ActivateOnTrigger* reveal = nullptr;
  {
    engine::Scene::BuildScope build(scene);
    root = &Trigger("Bridge", {0.f, 0.f, 0.f}, {1.f, 2.f, 2.f});
    deck = &scene.CreateObject("Deck", &root->GetTransform());
    rail = &scene.CreateObject("Rail", &deck->GetTransform());
    lamp = &scene.CreateObject("Lamp", &rail->GetTransform());
    spare = &scene.CreateObject("Spare", &root->GetTransform());
    spare->SetActive(false);
    reveal = &root->AddComponent<game::ActivateOnTrigger>();
  }
  EXPECT_EQ(reveal->_ObjectsToEnable.size(), 4u) << "the root, the deck, the rail and the lamp";
  for (engine::GameObject* o : {deck, rail, lamp, spare}) EXPECT_FALSE(o->ActiveSelf()) << o->Name();
  EXPECT_TRUE(root->ActiveSelf());

  Ball("Untagged");
  Step(30);
  EXPECT_FALSE(deck->ActiveSelf());
  Ball("Player");
  Step(30);
  EXPECT_TRUE(reveal->HasTriggered());
  for (engine::GameObject* o : {deck, rail, lamp}) EXPECT_TRUE(o->ActiveInHierarchy()) << o->Name();
  EXPECT_FALSE(spare->ActiveSelf()) << "hidden from the start, not collected";

  reveal->SetEnabled(false);
  reveal->SetEnabled(true);
  for (engine::GameObject* o : {deck, rail, lamp}) EXPECT_FALSE(o->ActiveSelf()) << o->Name();
  Ball("Player");
  Step(30);
  EXPECT_FALSE(deck->ActiveSelf()) << "spent: hidden for good";
}

// Every collision that begins, however light, plays one of the clips, chosen at random; no clips
// or no audio source plays nothing.
TEST_F(MoversTest, EachNewCollisionPlaysOneOfTheClipsAtRandom) {
  Box("Ground", {0.f, -0.5f, 0.f}, {20.f, 1.f, 20.f}, 0.f);
  auto clip = [](const char* name, float hz) {
    return engine::AudioSynth::MakeTone(name, {.frequencyHz = hz, .seconds = 0.05f});
  };
  auto crate = [&](const char* name, float x, bool withSource, int clips) {
    engine::Scene::BuildScope build(scene);
    engine::GameObject& o = Box(name, {x, 0.25f, 0.f}, {0.5f, 0.5f, 0.5f}, 1.f);
    if (withSource) o.AddComponent<engine::AudioSource>().SetPlayOnAwake(false);
    auto& sound = o.AddComponent<game::PlaySoundOnCollision>();
    for (int i = 0; i < clips; ++i) sound._AudioToPlay.push_back(clip(name, 300.f + 100.f * float(i)));
    return &sound;
  };
  game::PlaySoundOnCollision* sounding = crate("Crate", 0.f, true, 3);
  game::PlaySoundOnCollision* silent = crate("Silent", 3.f, true, 0);
  game::PlaySoundOnCollision* sourceless = crate("Sourceless", 6.f, false, 3);
  Step(3);  // resting on the ground: a light touch
  EXPECT_EQ(sounding->PlayCount(), 1);
  EXPECT_EQ(silent->PlayCount(), 0);
  EXPECT_EQ(sourceless->PlayCount(), 0);

  // Lifted clear and dropped again and again: one sound per landing.
  std::set<int> chosen;
  auto* body = sounding->GetGameObject().GetComponent<engine::Rigidbody>();
  for (int drop = 0; drop < 30; ++drop) {
    chosen.insert(sounding->LastPlayed());
    body->SetPosition({0.f, 0.6f, 0.f});
    body->SetVelocity({0.f, 0.f, 0.f});
    Step(30);
  }
  EXPECT_EQ(sounding->PlayCount(), 31);
  EXPECT_EQ(chosen, (std::set<int>{0, 1, 2}));
}

}  // namespace
