/*
 * Checks how device events become input state, from the platform's event queue to the queries a
 * game would make. A test pushes events into an offscreen platform, calls Frame to pump them into
 * the input state and latch it, and then reads keys, touches, pointer or app events. Held state
 * must carry over from frame to frame, while presses and releases are read in the frame that
 * brings them. The last test opens a headless platform instead, where a push has to be refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/input/Input.h"
#include "engine/platform/Platform.h"

namespace engine {
namespace {

using T = DeviceEvent::Type;

// The real event pump of an offscreen surface, fed through the window system's own queue.
class EventPump : public ::testing::Test {
protected:
  // A fatal failure here makes gtest skip the test body, so no test pumps a platform that did not
  // open.
  void SetUp() override {
    PlatformOptions o;
    o.mode = PlatformMode::Offscreen;
    // The finger test depends on this size: its pixel figures are fractions of 800 x 600.
    o.width = 800;
    o.height = 600;
    std::string error;
    ASSERT_TRUE(platform.Open(o, error)) << error;
  }
  // ASSERT_TRUE returns only from this helper, so after a refused push the test is marked failed
  // but runs on.
  void Push(DeviceEvent e) { ASSERT_TRUE(platform.PushDeviceEvent(e)); }
  // The parameter type is qualified because this method's own name hides the enum inside the
  // class. Key::W in the tests still works, since lookup before :: skips functions.
  void Key(T type, engine::Key k) {
    DeviceEvent e;
    e.type = type;
    e.key = k;
    Push(e);
  }
  void Pad(T type, DeviceEvent::PadButton b) {
    DeviceEvent e;
    e.type = type;
    e.padButton = b;
    Push(e);
  }
  void Axis(DeviceEvent::PadAxis a, float v) {
    DeviceEvent e;
    e.type = T::PadAxis;
    e.padAxis = a;
    e.axisValue = v;
    Push(e);
  }
  // Pumping comes first so that the events queued for this frame are part of what Latch takes in.
  void Frame() {
    platform.PumpEvents(input);
    input.Latch();
  }
  Platform platform;
  InputState input;
};

TEST_F(EventPump, KeysArriveAsHeldPressedAndReleased) {
  Key(T::KeyDown, Key::W);
  Key(T::KeyDown, Key::Escape);
  Frame();
  EXPECT_TRUE(input.GetKeyDown(Key::W));
  EXPECT_TRUE(input.GetKey(Key::Escape));
  Key(T::KeyUp, Key::W);
  Frame();
  EXPECT_TRUE(input.GetKeyUp(Key::W));
  EXPECT_FALSE(input.GetKey(Key::W));
  // Escape had no event in this frame, so its hold must come from the earlier one.
  EXPECT_TRUE(input.GetKey(Key::Escape));
}

TEST_F(EventPump, TheGamepadDrivesTheArrowKeysTogetherWithTheKeyboard) {
  // The d-pad and the Up arrow both hold Up: it stays held until the last lets go.
  Pad(T::PadButtonDown, DeviceEvent::PadButton::DpadUp);
  Frame();
  EXPECT_TRUE(input.GetKeyDown(Key::Up));
  Key(T::KeyDown, Key::Up);
  Frame();
  Pad(T::PadButtonUp, DeviceEvent::PadButton::DpadUp);
  Frame();
  EXPECT_TRUE(input.GetKey(Key::Up)) << "the keyboard still holds it";
  Key(T::KeyUp, Key::Up);
  Frame();
  EXPECT_TRUE(input.GetKeyUp(Key::Up));
  // The left stick past a third of its travel leans; back to the middle releases.
  Axis(DeviceEvent::PadAxis::LeftX, -0.8f);
  Frame();
  EXPECT_TRUE(input.GetKeyDown(Key::Left));
  // The stick need not reach zero: 0.2 is under a third of the travel, 0.8 was over it.
  Axis(DeviceEvent::PadAxis::LeftX, -0.2f);
  Frame();
  EXPECT_TRUE(input.GetKeyUp(Key::Left));
  // The right trigger is the throttle (Up); Start pauses (Escape).
  Axis(DeviceEvent::PadAxis::TriggerRight, 0.9f);
  Pad(T::PadButtonDown, DeviceEvent::PadButton::Start);
  Frame();
  EXPECT_TRUE(input.GetKey(Key::Up));
  EXPECT_TRUE(input.GetKeyDown(Key::Escape));
}

TEST_F(EventPump, AnUnpluggedGamepadLetsGoOfWhatItHeld) {
  Axis(DeviceEvent::PadAxis::TriggerRight, 1.f);
  Pad(T::PadButtonDown, DeviceEvent::PadButton::DpadLeft);
  // Down is held by the keyboard alone, which shows that the removal releases the pad's holds and
  // not every key.
  Key(T::KeyDown, Key::Down);
  Frame();
  ASSERT_TRUE(input.GetKey(Key::Up));
  ASSERT_TRUE(input.GetKey(Key::Left));
  DeviceEvent removed;
  removed.type = T::PadRemoved;
  Push(removed);
  Frame();
  EXPECT_TRUE(input.GetKeyUp(Key::Up));
  EXPECT_TRUE(input.GetKeyUp(Key::Left));
  EXPECT_TRUE(input.GetKey(Key::Down)) << "the keyboard's key is still held";
  // Plugged in again, the pad presses afresh.
  Pad(T::PadButtonDown, DeviceEvent::PadButton::A);
  Frame();
  EXPECT_TRUE(input.GetKeyDown(Key::Return));
}

TEST_F(EventPump, FingersBecomeTouchesInPixelsEachWithItsOwnId) {
  DeviceEvent a;
  a.type = T::FingerDown;
  a.finger = 1001;
  // Finger positions are fractions of the surface: 0.25 * 800 = 200 and 0.5 * 600 = 300 pixels.
  a.position = {0.25f, 0.5f};
  Push(a);
  DeviceEvent b = a;
  b.finger = 2002;
  b.position = {0.75f, 0.9f};
  Push(b);
  Frame();
  ASSERT_EQ(input.Touches().size(), 2u);
  const Touch& t0 = input.Touches()[0];
  const Touch& t1 = input.Touches()[1];
  EXPECT_NE(t0.id, t1.id);
  EXPECT_FLOAT_EQ(t0.position.x, 200.f);
  EXPECT_FLOAT_EQ(t0.position.y, 300.f);
  EXPECT_FLOAT_EQ(t1.position.x, 600.f);
  EXPECT_FLOAT_EQ(t1.position.y, 540.f);
  b.type = T::FingerUp;
  Push(b);
  Frame();
  // The count is read one frame after the release, leaving room for a touch still listed in the
  // frame it ends.
  Frame();
  ASSERT_EQ(input.Touches().size(), 1u);
  EXPECT_EQ(input.Touches()[0].id, t0.id);
}

TEST_F(EventPump, TheMouseIsThePrimaryPointerAndQuitIsPassedOn) {
  DeviceEvent e;
  e.type = T::MouseDown;
  e.position = {100.f, 50.f};
  Push(e);
  Frame();
  EXPECT_TRUE(input.PointerDown());
  // Unlike fingers, the mouse arrives in window units and is multiplied by the pixel scale.
  EXPECT_FLOAT_EQ(input.PointerPosition().x, 100.f * platform.PixelScale());
  e.type = T::MouseUp;
  Push(e);
  Frame();
  EXPECT_TRUE(input.PointerUp());
  e.type = T::Quit;
  Push(e);
  Frame();
  EXPECT_TRUE(input.QuitRequested());
}

TEST_F(EventPump, PhoneLifecycleEventsBecomeAppEventsAndTheBackgroundReleasesHeldKeys) {
  Key(T::KeyDown, Key::Up);
  Frame();
  ASSERT_TRUE(input.GetKey(Key::Up));
  for (T type : {T::WillEnterBackground, T::LowMemory, T::DidEnterForeground}) {
    DeviceEvent e;
    e.type = type;
    Push(e);
  }
  Frame();
  // All three events came in one frame, and the vector comparison also fixes their order.
  EXPECT_EQ(input.AppEvents(),
            (std::vector<AppEvent>{AppEvent::EnterBackground, AppEvent::LowMemory, AppEvent::EnterForeground}));
  Frame();
  // No KeyUp was pushed, and returning to the foreground does not bring the hold back.
  EXPECT_FALSE(input.GetKey(Key::Up));
  EXPECT_TRUE(input.AppEvents().empty());
  DeviceEvent closing;
  closing.type = T::Terminating;
  Push(closing);
  Frame();
  EXPECT_EQ(input.AppEvents(), std::vector<AppEvent>{AppEvent::Terminating});
  EXPECT_TRUE(input.QuitRequested());
}

TEST_F(EventPump, LosingFocusReleasesEverythingHeld) {
  Key(T::KeyDown, Key::Right);
  Pad(T::PadButtonDown, DeviceEvent::PadButton::DpadUp);
  DeviceEvent f;
  f.type = T::FingerDown;
  f.finger = 7;
  f.position = {0.5f, 0.5f};
  Push(f);
  Frame();
  Frame();
  EXPECT_TRUE(input.AnyKey());
  DeviceEvent focus;
  focus.type = T::FocusLost;
  Push(focus);
  Frame();
  Frame();
  EXPECT_FALSE(input.GetKey(Key::Right));
  EXPECT_FALSE(input.GetKey(Key::Up));
  EXPECT_FALSE(input.AnyKey());
  // The d-pad's hold was forgotten too: pressing the arrow again starts a fresh press.
  Key(T::KeyDown, Key::Up);
  Frame();
  // No PadButtonUp was sent either. Had the pad's hold survived, Up would already count as held
  // and this would not be a new press.
  EXPECT_TRUE(input.GetKeyDown(Key::Up));
}

TEST(EventPumpHeadless, HasNoWindowSystemToFeed) {
  Platform platform;
  PlatformOptions o;
  o.mode = PlatformMode::Headless;
  std::string error;
  ASSERT_TRUE(platform.Open(o, error)) << error;
  DeviceEvent e;
  // Open succeeded above, so the refusal comes from the headless mode and not from a platform left
  // closed.
  EXPECT_FALSE(platform.PushDeviceEvent(e));
}

}  // namespace
}  // namespace engine
