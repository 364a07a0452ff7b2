/*
 * Runs Animation components through whole scene frames and checks where their clips put an object,
 * when they end and how their time runs. Most tests use the Door helper: start a clip, advance the
 * scene with Run, then read the x position or the clip's state. The component reads the scene's
 * clock, so frame length, time scale and clip speed together decide the pose. Scenes without a
 * camera are posed every frame; the last two tests add one to show what being out of view changes.
 */
#include <gtest/gtest.h>

#include "engine/render/Animation.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

// A door that slides 10 m along x over 2 s, and a second clip that lifts it.
struct Door {
  // Holds what object and anim point to, so neither may be used after the Door is gone.
  Scene scene;
  GameObject* object = nullptr;
  Animation* anim = nullptr;

  explicit Door(WrapMode wrap = WrapMode::Once, bool autoPlay = false) {
    // Built as content is: the component wakes with its clips in place.
    Scene::BuildScope build(scene);
    object = &scene.CreateObject("Door");
    anim = &object->AddComponent<Animation>();
    anim->playAutomatically = autoPlay;
    AnimationClip open;
    open.name = "Open";
    open.wrapMode = wrap;
    open.tracks.push_back({"", AnimatedProperty::Position, {{0.f, {0.f, 0.f, 0.f}}, {2.f, {10.f, 0.f, 0.f}}}});
    anim->AddClip(open);
    AnimationClip lift;
    lift.name = "Lift";
    lift.tracks.push_back({"", AnimatedProperty::Position, {{0.f, {0.f, 0.f, 0.f}}, {1.f, {0.f, 3.f, 0.f}}}});
    anim->AddClip(lift);
  }
  float X() const { return object->GetTransform().LocalPosition().x; }
  void Run(float seconds, float frame = 0.1f) {
    // Adding 0.1 repeatedly in float can end a little under the target. The slack keeps that from
    // running one frame too many, so Run(1) is ten frames.
    for (float t = 0.f; t < seconds - 1e-4f; t += frame) scene.RunFrame(frame);
  }
};

TEST(AnimationPlayer, PlaysForwardAtItsSpeedAndStopsAtTheEnd) {
  Door d;
  ASSERT_NE(d.anim->GetState("Open"), nullptr);
  EXPECT_FLOAT_EQ(d.anim->GetState("Open")->Length(), 2.f);
  d.anim->GetState("Open")->speed = 2.f;
  ASSERT_TRUE(d.anim->Play("Open"));
  // Half a second at double speed is 1 s into the clip, halfway along the 10 m. The 0.6 s that
  // follow would reach 2.2 s, past the end at 2 s.
  d.Run(0.5f);
  EXPECT_NEAR(d.X(), 5.f, 1e-3f);
  d.Run(0.6f);
  EXPECT_NEAR(d.X(), 10.f, 1e-3f) << "the last pose stays";
  EXPECT_FALSE(d.anim->IsPlaying("Open"));
  EXPECT_FLOAT_EQ(d.anim->GetState("Open")->time, 0.f) << "a finished clip rewinds";
}

TEST(AnimationPlayer, ANegativeSpeedFromTheEndPlaysBackwards) {
  Door d;
  d.anim->Stop();
  AnimationState* s = d.anim->GetState("Open");
  s->speed = -0.5f;
  s->time = s->Length();
  d.Run(1.f);  // not playing yet: nothing moves
  EXPECT_FLOAT_EQ(d.X(), 0.f);
  // Play has to keep the time set above. From 2 s at half speed backwards, one second leads to 1.5
  // s, which is 7.5 m, and three more reach the start.
  d.anim->Play("Open");
  d.Run(1.f);
  EXPECT_NEAR(d.X(), 7.5f, 1e-3f);
  d.Run(3.f);
  EXPECT_NEAR(d.X(), 0.f, 1e-3f);
  EXPECT_FALSE(d.anim->IsPlaying());
}

TEST(AnimationPlayer, DefaultClipStopAllAndUnknownNames) {
  Door d;
  EXPECT_FALSE(d.anim->Play("Close")) << "no clip of that name: nothing plays";
  EXPECT_FALSE(d.anim->IsPlaying());
  EXPECT_TRUE(d.anim->Play()) << "the default clip is the first";
  EXPECT_TRUE(d.anim->IsPlaying("Open"));
  d.anim->defaultClip = "Lift";
  d.anim->Play();
  EXPECT_TRUE(d.anim->IsPlaying("Lift"));
  EXPECT_FALSE(d.anim->IsPlaying("Open")) << "playing a clip stops the others";
  d.Run(0.5f);
  d.anim->Stop();
  EXPECT_FALSE(d.anim->IsPlaying());
  EXPECT_FLOAT_EQ(d.anim->GetState("Lift")->time, 0.f);
}

TEST(AnimationPlayer, WrapModes) {
  struct Case {
    WrapMode wrap;
    float after;
    float x;
    bool playing;
  };
  // The clip lasts 2 s at 5 m per second. After 2.5 s Loop is 0.5 s into its second round, at 2.5
  // m, and PingPong is 0.5 s back from the far end, at 7.5 m. ClampForever and Once both rest at
  // 10 m, but only ClampForever still counts as playing.
  const Case cases[] = {{WrapMode::Loop, 2.5f, 2.5f, true},
                        {WrapMode::PingPong, 2.5f, 7.5f, true},
                        {WrapMode::ClampForever, 3.f, 10.f, true},
                        {WrapMode::Once, 3.f, 10.f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.wrap));
    Door d(c.wrap);
    d.anim->Play("Open");
    d.Run(c.after);
    EXPECT_NEAR(d.X(), c.x, 1e-3f);
    EXPECT_EQ(d.anim->IsPlaying("Open"), c.playing);
  }
}

TEST(AnimationPlayer, GameTimeDrivesItSoAPauseHoldsThePose) {
  Door d(WrapMode::Once, true);  // plays by itself when the object wakes
  d.Run(1.f);
  const float x = d.X();
  EXPECT_NEAR(x, 5.f, 1e-3f);
  d.scene.GetClock().timeScale = 0.f;
  d.Run(1.f);
  EXPECT_FLOAT_EQ(d.X(), x);
}

TEST(AnimationPlayer, TracksAnimateChildrenByPath) {
  Scene scene;
  GameObject& mill = scene.CreateObject("Windmill");
  GameObject& sails = mill.CreateChild("Sails");
  auto& anim = mill.AddComponent<Animation>();
  AnimationClip spin;
  spin.name = "Spin";
  spin.wrapMode = WrapMode::Loop;
  // The keys are angles, not orientations: 0 and 360 degrees are the same orientation, and
  // blending those would not turn at all. After 1 s of 4 the sails stand at 90.
  spin.tracks.push_back({"Sails", AnimatedProperty::Rotation, {{0.f, {0.f, 0.f, 0.f}}, {4.f, {0.f, 0.f, 360.f}}}});
  // No such child exists. The track must be passed over without stopping the one before it.
  spin.tracks.push_back({"Missing/Child", AnimatedProperty::Scale, {{0.f, {1.f, 1.f, 1.f}}}});
  anim.AddClip(spin);
  anim.Play("Spin");
  for (int i = 0; i < 10; ++i) scene.RunFrame(0.1f);
  EXPECT_NEAR(sails.GetTransform().LocalEulerAngles().z, 90.f, 0.01f);
}

TEST(AnimationPlayer, OutOfViewItsTimeRunsOnUnposedAndInViewItShowsThePoseOfThatTime) {
  Door d(WrapMode::Loop);
  GameObject& eye = d.scene.CreateObject("Main Camera");
  eye.AddComponent<Camera>();
  eye.GetTransform().SetPosition({0.f, 0.f, 50.f});  // looking along +z, away from the door
  d.anim->Play("Open");
  d.Run(1.f);
  EXPECT_EQ(d.X(), 0.f) << "nobody sees it: not posed";
  EXPECT_NEAR(d.anim->GetState("Open")->time, 1.f, 1e-4f) << "but its time ran on";
  eye.GetTransform().SetPosition({0.f, 0.f, -30.f});
  // The hidden second counts: 1.1 s into the clip is 5.5 m, not the 0.5 m of a clip that had
  // waited.
  d.Run(0.1f);
  EXPECT_NEAR(d.X(), 5.5f, 1e-3f) << "seen, it is where it would have been";
}

TEST(AnimationPlayer, AClipThatPlaysOutOfViewLeavesItsLastPose) {
  Door d;
  GameObject& eye = d.scene.CreateObject("Main Camera");
  eye.AddComponent<Camera>();
  eye.GetTransform().SetPosition({0.f, 0.f, 50.f});
  d.anim->Play("Open");
  // The clip ends at 2 s while unseen. Its last pose has to be written at that moment, because a
  // finished clip has no later frame in which to catch up.
  d.Run(3.f);
  EXPECT_FALSE(d.anim->IsPlaying());
  EXPECT_NEAR(d.X(), 10.f, 1e-4f);
}

}  // namespace
}  // namespace engine
