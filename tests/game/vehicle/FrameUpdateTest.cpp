// The per-frame update: engine sound, boost countdown, particle emission, and the inputs cleared
// while the vehicle is not controllable.

#include <gtest/gtest.h>

#include "VehicleFixture.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSynth.h"
#include "engine/render/ParticleSystem.h"

namespace vehicletest {
namespace {

// Checks the vehicle's per-frame update by what it leaves behind in sound, timers, wheel caps,
// particles and inputs. SetUp hangs two audio sources and two particle systems under the vehicle's
// root and hands them to the vehicle, so each test can set inputs or wheel state, run frames and
// read the results from those components. Tests that need an exact frame length with hand-set spin
// or ground flags use FrameWithoutStep; the boost countdown tests go through scene.RunFrame.
class FrameUpdateTest : public VehicleTest {
protected:
  void SetUp() override {
    BuildFloatingRig();
    engine::GameObject& root = vehicle->GetGameObject();
    idle = &scene.CreateObject("IdleSound", &root.GetTransform()).AddComponent<engine::AudioSource>();
    throttle = &scene.CreateObject("ThrottleSound", &root.GetTransform()).AddComponent<engine::AudioSource>();
    exhaust = &scene.CreateObject("Exhaust", &root.GetTransform()).AddComponent<engine::ParticleSystem>();
    dirt = &scene.CreateObject("Dirt", &root.GetTransform()).AddComponent<engine::ParticleSystem>();
    vehicle->_IdleAudio = idle;
    vehicle->_ThrottleAudio = throttle;
    vehicle->exhaustParticle = exhaust;
    vehicle->dirtParticle = dirt;
    // Comes last, so the vehicle already holds its sources and emitters when riding starts.
    StartRiding();
  }
  engine::AudioSource* idle = nullptr;
  engine::AudioSource* throttle = nullptr;
  engine::ParticleSystem* exhaust = nullptr;
  engine::ParticleSystem* dirt = nullptr;
};

// The pitch is worked out afresh from spin and frame time, not built up: the cases run on one
// vehicle with no reset, yet each expects a value independent of the one before. At 30 rad/s and
// 1/120 s that is 1 + 900 / 60 / 120 = 1.125.
TEST_F(FrameUpdateTest, ThrottlePitchFollowsTheRearWheelsSpinSquaredWithinOneToOneAndAHalf) {
  struct Case {
    const char* name;
    engine::Vector3 spin;  // rad/s
    double frame;          // s
    float pitch;           // worked: 1 + |w|² / 60 x frame, within [1, 1.5]
  };
  const Case cases[] = {
      {"at 60 rad/s and 1/120 s: the ceiling", {0.f, 0.f, -60.f}, 1.0 / 120.0, 1.5f},
      {"at 60 rad/s and 1/200 s", {0.f, 0.f, -60.f}, 1.0 / 200.0, 1.3f},
      {"at 30 rad/s and 1/120 s", {0.f, 0.f, -30.f}, 1.0 / 120.0, 1.125f},
      {"spin counted by its size, any axis", {30.f, 0.f, -40.f}, 1.0 / 120.0, 1.f + 2500.f / 60.f / 120.f},
      {"at rest: exactly 1", {0.f, 0.f, 0.f}, 1.0 / 120.0, 1.f},
  };
  vehicle->accelerate = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rear->SetAngularVelocity(c.spin);
    FrameWithoutStep(c.frame);
    EXPECT_NEAR(vehicle->Pitch(), c.pitch, 1e-5f);
    EXPECT_FLOAT_EQ(throttle->Pitch(), vehicle->Pitch());
    EXPECT_FLOAT_EQ(idle->Volume(), 0.f);
    EXPECT_FLOAT_EQ(throttle->Volume(), 1.f);
  }
}

// Release lowers the pitch by 2 per second of frame time, so the 0.5 between ceiling and floor
// takes 0.25 s.
TEST_F(FrameUpdateTest, ReleasedThrottleLowersThePitchFromTheCeilingToOneInAQuarterSecond) {
  vehicle->accelerate = true;
  rear->SetAngularVelocity({0.f, 0.f, -60.f});
  FrameWithoutStep(1.0 / 120.0);
  ASSERT_FLOAT_EQ(vehicle->Pitch(), 1.5f);
  vehicle->accelerate = false;
  FrameWithoutStep(1.0 / 120.0);
  EXPECT_NEAR(vehicle->Pitch(), 1.5f - 2.f / 120.f, 1e-6f);
  EXPECT_FLOAT_EQ(idle->Volume(), 0.2f);
  EXPECT_FLOAT_EQ(throttle->Volume(), 0.5f);
  // With the frame above this makes 29, leaving 1.5 - 29 / 60, about 1.017.
  for (int i = 0; i < 28; ++i) FrameWithoutStep(1.0 / 120.0);
  EXPECT_GT(vehicle->Pitch(), 1.f + 1e-3f);  // 29 frames: not yet
  FrameWithoutStep(1.0 / 120.0);
  EXPECT_NEAR(vehicle->Pitch(), 1.f, 1e-5f);  // 30 frames = 0.25 s
  // One frame beyond the thirtieth: the floor must absorb any rounding left by the repeated
  // subtraction, hence the tighter comparison that follows.
  FrameWithoutStep(1.0 / 120.0);
  EXPECT_FLOAT_EQ(vehicle->Pitch(), 1.f);
  EXPECT_FLOAT_EQ(throttle->Pitch(), 1.f);
}

TEST_F(FrameUpdateTest, BoostCountdownCrossingZeroEndsTheBoostOnceAndStopsCounting) {
  vehicle->Boost(1.5f);
  EXPECT_FLOAT_EQ(vehicle->SpeedBoostTimer(), 2.f);
  // The cap is the normal 60 rad/s times the boost amount.
  EXPECT_FLOAT_EQ(front->MaxAngularVelocity(), 90.f);
  EXPECT_FLOAT_EQ(rear->MaxAngularVelocity(), 90.f);
  // Six frames take 1.8 s off the 2 s, so the boost is still on.
  for (int i = 0; i < 6; ++i) scene.RunFrame(0.3);
  EXPECT_NEAR(vehicle->SpeedBoostTimer(), 0.2f, 1e-5f);
  EXPECT_FLOAT_EQ(vehicle->BoostAmount(), 1.5f);

  // The seventh frame takes it to -0.1: the boost ends, and the timer keeps that value.
  scene.RunFrame(0.3);
  EXPECT_NEAR(vehicle->SpeedBoostTimer(), -0.1f, 1e-5f);
  EXPECT_FLOAT_EQ(vehicle->BoostAmount(), 1.f);
  EXPECT_FLOAT_EQ(front->MaxAngularVelocity(), 60.f);
  EXPECT_FLOAT_EQ(rear->MaxAngularVelocity(), 60.f);

  // No second end: a cap changed afterwards stays, and the timer is not counted further.
  const float after = vehicle->SpeedBoostTimer();
  // 5 is a marker: ending the boost writes 60 to the cap, so a second end would overwrite it.
  front->SetMaxAngularVelocity(5.f);
  for (int i = 0; i < 5; ++i) scene.RunFrame(0.3);
  EXPECT_FLOAT_EQ(front->MaxAngularVelocity(), 5.f);
  EXPECT_EQ(vehicle->SpeedBoostTimer(), after);
}

TEST_F(FrameUpdateTest, BoostIsNeverEndedWhileNotControllableOrPaused) {
  vehicle->Boost(2.f);
  scene.RunFrame(0.25);
  vehicle->isControllable = false;
  // Five seconds of frames, far more than the 1.75 s left, so a countdown still running would have
  // ended the boost.
  for (int i = 0; i < 20; ++i) scene.RunFrame(0.25);
  EXPECT_NEAR(vehicle->SpeedBoostTimer(), 1.75f, 1e-5f);
  EXPECT_FLOAT_EQ(vehicle->BoostAmount(), 2.f);
  EXPECT_FLOAT_EQ(front->MaxAngularVelocity(), 120.f);

  // Paused: the scaled frame time is 0, so neither the timer nor the pitch moves.
  vehicle->isControllable = true;
  vehicle->accelerate = false;
  engine::Time::SetTimeScale(0.f);
  const float pitch = vehicle->Pitch();
  for (int i = 0; i < 10; ++i) scene.RunFrame(0.25);
  EXPECT_NEAR(vehicle->SpeedBoostTimer(), 1.75f, 1e-5f);
  EXPECT_EQ(vehicle->Pitch(), pitch);
}

// A second boost replaces the first: the timer goes from 1.7 back to 2 instead of adding up, and
// the cap is 60 x 0.5 = 30, not 90 x 0.5 = 45.
TEST_F(FrameUpdateTest, BoostAgainRestartsTheTwoSecondsWithTheNewAmount) {
  vehicle->Boost(1.5f);
  scene.RunFrame(0.3);
  vehicle->Boost(0.5f);  // below 1 lowers the limits; nothing rejects it
  EXPECT_FLOAT_EQ(vehicle->SpeedBoostTimer(), 2.f);
  EXPECT_FLOAT_EQ(vehicle->BoostAmount(), 0.5f);
  EXPECT_FLOAT_EQ(rear->MaxAngularVelocity(), 30.f);
}

TEST_F(FrameUpdateTest, BoostPlaysTheBoostSoundThroughTheFlow) {
  ASSERT_TRUE(engine::AudioDevice::OpenLoopback(48000));
  BuildFlow();
  flow->_SFXSource = &flow->GetGameObject().AddComponent<engine::AudioSource>();
  flow->_BoostClip = engine::AudioSynth::MakeTone("boost", {.frequencyHz = 500.f, .seconds = 0.5f});
  // Silent beforehand, so the playing state seen after Boost comes from that call.
  EXPECT_FALSE(flow->_SFXSource->IsPlaying());
  vehicle->Boost(1.5f);
  EXPECT_TRUE(flow->_SFXSource->IsPlaying());
  engine::AudioDevice::Close();
}

// Exhaust depends on the throttle alone, 20 held and 1 released. Dirt needs the throttle and at
// least one wheel down, otherwise 0.
TEST_F(FrameUpdateTest, ParticlesFollowTheThrottleAndTheWheelsContact) {
  struct Case {
    const char* name;
    bool accelerate, frontGround, rearGround, controllable;
    float exhaustRate, dirtRate;
  };
  const Case cases[] = {
      {"throttle in the air", true, false, false, true, 20.f, 0.f},
      {"throttle, front wheel down", true, true, false, true, 20.f, 20.f},
      {"throttle, rear wheel down", true, false, true, true, 20.f, 20.f},
      {"no throttle on the ground", false, true, true, true, 1.f, 0.f},
      {"throttle held while not controllable", true, true, true, false, 1.f, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vehicle->isControllable = c.controllable;
    vehicle->accelerate = c.accelerate;
    vehicle->frontGround = c.frontGround;
    vehicle->rearGround = c.rearGround;
    FrameWithoutStep(1.0 / 120.0);
    EXPECT_FLOAT_EQ(exhaust->EmissionRate(), c.exhaustRate);
    EXPECT_FLOAT_EQ(dirt->EmissionRate(), c.dirtRate);
  }
}

TEST_F(FrameUpdateTest, NotControllableClearsEveryInputEachFrameAndLeavesTheSoundAlone) {
  vehicle->accelerate = true;
  // One controllable frame first, so the loop starts from a vehicle under throttle.
  FrameWithoutStep(1.0 / 120.0);
  vehicle->isControllable = false;
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    // Set again on each pass, which shows the inputs are cleared on every frame and not just when
    // control is lost.
    vehicle->accelerate = vehicle->brake = vehicle->left = vehicle->right = vehicle->leftORright = true;
    // Zero on both sources serves as a marker: a released-throttle sound update would write 0.2
    // and 0.5 here, and a held one would put the throttle source at 1.
    idle->SetVolume(0.f);
    throttle->SetVolume(0.f);
    FrameWithoutStep(1.0 / 120.0);
    EXPECT_FALSE(vehicle->accelerate || vehicle->brake || vehicle->left || vehicle->right || vehicle->leftORright);
    EXPECT_FLOAT_EQ(idle->Volume(), 0.f);
    EXPECT_FLOAT_EQ(throttle->Volume(), 0.f);
  }
}

}  // namespace
}  // namespace vehicletest
