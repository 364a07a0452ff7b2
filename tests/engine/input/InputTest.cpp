/*
 * Checks how queued input events become the state that a frame reads. Events go in through Queue,
 * or from a parsed script whose Feed queues what is due at a given time, and Latch then turns them
 * into the new frame's state. The getters answer for that frame, which is why the checks follow a
 * Latch. Pad buttons and axes hold the same keys as the keyboard, so a key can have several
 * sources at once. Names are checked both ways because scripts spell keys and pad controls by
 * name.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"

using namespace engine;

namespace {
InputEvent KeyEvent(InputEvent::Type t, Key k) {
  InputEvent e;
  e.type = t;
  e.key = k;
  return e;
}
}  // namespace

// The press is news for one frame, while the hold lasts until the release is latched: the second
// Latch has no event to take in, yet it drops GetKeyDown and keeps GetKey.
TEST(InputLatch, PressHoldReleaseAcrossFrames) {
  InputState s;
  s.Queue(KeyEvent(InputEvent::Type::KeyDown, Key::Up));
  s.Latch();
  EXPECT_TRUE(s.GetKeyDown(Key::Up));
  EXPECT_TRUE(s.GetKey(Key::Up));
  s.Latch();
  EXPECT_FALSE(s.GetKeyDown(Key::Up));
  EXPECT_TRUE(s.GetKey(Key::Up));
  s.Queue(KeyEvent(InputEvent::Type::KeyUp, Key::Up));
  s.Latch();
  EXPECT_TRUE(s.GetKeyUp(Key::Up));
  EXPECT_FALSE(s.GetKey(Key::Up));
}

// Both events are in before the first Latch. The release is held back to the second, so a tap
// shorter than a frame is still seen as held for one frame.
TEST(InputLatch, PressAndReleaseInOneFrameAreSeenOverTwoFrames) {
  InputState s;
  s.Queue(KeyEvent(InputEvent::Type::KeyDown, Key::Space));
  s.Queue(KeyEvent(InputEvent::Type::KeyUp, Key::Space));
  s.Latch();
  EXPECT_TRUE(s.GetKeyDown(Key::Space));
  EXPECT_FALSE(s.GetKeyUp(Key::Space));
  EXPECT_TRUE(s.AnyKey());
  s.Latch();
  EXPECT_TRUE(s.GetKeyUp(Key::Space));
  EXPECT_FALSE(s.AnyKey());
}

TEST(InputLatch, TouchesKeepTheirOwnIdsAndPhases) {
  InputState s;
  s.Queue({InputEvent::Type::TouchDown, Key::None, 1, {10, 10}});
  s.Queue({InputEvent::Type::TouchDown, Key::None, 2, {500, 10}});
  s.Latch();
  ASSERT_EQ(s.Touches().size(), 2u);
  EXPECT_TRUE(s.AnyKeyDown());
  s.Queue({InputEvent::Type::TouchUp, Key::None, 1, {10, 10}});
  s.Latch();
  ASSERT_EQ(s.Touches().size(), 2u);
  EXPECT_EQ(s.Touches()[0].phase, TouchPhase::Ended);
  EXPECT_EQ(s.Touches()[1].phase, TouchPhase::Stationary);
  s.Latch();
  ASSERT_EQ(s.Touches().size(), 1u);
  // The touch that ended was kept for one frame so that its phase could be read. Now the list has
  // closed up and touch 2 is at index 0, so a touch must be followed by its id, not its index.
  EXPECT_EQ(s.Touches()[0].id, 2);
}

TEST(InputScript, EventsApplyAtTheFirstFrameStartingAtOrAfterTheirTime) {
  std::string error;
  auto script = InputScript::Parse(
      "# ride\n"
      "0 keydown Up\n"
      "0.1 tap 640 360   # a tap\n"
      "0.25 keyup Up\n"
      "1 quit\n",
      error);
  ASSERT_TRUE(script) << error;
  InputState s;
  const double dt = 0.02;
  int frame = 0;
  std::vector<int> upDown, tapDown, tapUp, upUp;
  // The limit of 60 ends the loop if the quit is not seen. Frame 50 starts at 1.0 and latches the
  // quit, then ++frame runs once more before the condition fails, which gives 51.
  for (; frame < 60 && !s.QuitRequested(); ++frame) {
    // Feed has to come before Latch: what is due at the frame's start must be queued when the
    // frame's state is made, or it would show one frame late.
    script->Feed(s, frame * dt);
    s.Latch();
    if (s.GetKeyDown(Key::Up)) upDown.push_back(frame);
    if (s.PointerDown()) tapDown.push_back(frame);
    if (s.PointerUp()) tapUp.push_back(frame);
    if (s.GetKeyUp(Key::Up)) upUp.push_back(frame);
  }
  EXPECT_EQ(upDown, std::vector<int>{0});
  EXPECT_EQ(tapDown, std::vector<int>{5});  // 5 x 0.02 = 0.1
  EXPECT_EQ(tapUp, std::vector<int>{6});    // released the next frame
  EXPECT_EQ(upUp, std::vector<int>{13});    // first frame starting at or after 0.25 is 0.26
  EXPECT_EQ(frame, 51);                     // quit latched at frame 50
  EXPECT_EQ(s.PointerPosition(), Vector2(640, 360));
}

TEST(InputScript, LifecycleVerbsArriveInOrderAndTheBackgroundLetsGoOfEverything) {
  std::string error;
  // Nothing here releases the key or the pointer, so the releases seen at frame 6 come from going
  // to the background. The two entries at 0.1 show that equal times are allowed and keep their
  // order.
  auto script = InputScript::Parse(
      "0 keydown Up\n"
      "0 press 100 100\n"
      "0.1 background\n"
      "0.1 lowmemory\n"
      "0.2 foreground\n",
      error);
  ASSERT_TRUE(script) << error;
  InputState s;
  std::vector<std::pair<int, AppEvent>> events;
  for (int frame = 0; frame < 12; ++frame) {
    script->Feed(s, frame * 0.02);
    s.Latch();
    for (AppEvent e : s.AppEvents()) events.emplace_back(frame, e);
    if (frame == 5) {
      EXPECT_TRUE(s.GetKey(Key::Up));  // let go of from the next frame
    }
    if (frame == 6) {
      EXPECT_TRUE(s.GetKeyUp(Key::Up));
      EXPECT_TRUE(s.PointerUp());
      EXPECT_FALSE(s.AnyKey());
    }
  }
  EXPECT_EQ(events, (std::vector<std::pair<int, AppEvent>>{
                        {5, AppEvent::EnterBackground}, {5, AppEvent::LowMemory}, {10, AppEvent::EnterForeground}}));
}

TEST(InputScript, BadLinesNameTheLineAndTheFault) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The expected text may stop early, as in "time 0.5 is earlier", because it is compared as a
  // prefix. The nan row matters since nan compares false with both ends of a range, so a check
  // that looks for values outside it would let nan through.
  const Case cases[] = {
      {"x keydown Up", "line 1: 'x' is not a time"},
      {"0 keydown\n", "line 1: usage: <seconds> keydown KEY"},
      {"0 keydown Up\n0 keydown Jump", "line 2: unknown key 'Jump'"},
      {"0 fly",
       "line 1: unknown verb 'fly' (use keydown, keyup, tap, press, release, click, quit, background, foreground, "
       "lowmemory, padbutton, padaxis or padremoved)"},
      {"1 keydown Up\n0.5 keyup Up", "line 2: time 0.5 is earlier"},
      {"0 tap 1", "line 1: usage: <seconds> tap X Y"},
      {"-1 quit", "line 1: '-1' is not a time"},
      {"2 background now", "line 1: usage: <seconds> background"},
      {"2 lowmemory 5", "line 1: usage: <seconds> lowmemory"},
      {"0 padbutton Turbo down", "line 1: unknown pad button 'Turbo'"},
      {"0 padbutton A pressed", "line 1: a pad button goes down or up, not 'pressed'"},
      {"0 padbutton A", "line 1: usage: <seconds> padbutton BUTTON down|up"},
      {"0 padaxis RightX 0.5", "line 1: unknown pad axis 'RightX'"},
      {"0 padaxis LeftX 1.5", "line 1: '1.5' is not a position of LeftX (a stick goes from -1 to 1)"},
      {"0 padaxis TriggerLeft -0.5", "line 1: '-0.5' is not a position of TriggerLeft (a trigger goes from 0 to 1)"},
      {"0 padaxis LeftY nan", "line 1: 'nan' is not a position of LeftY"},
      {"0 padremoved now", "line 1: usage: <seconds> padremoved"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(InputScript::Parse(c.text, error));
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

TEST(InputScript, AByteOrderMarkAndTheLineLimitItselfAreAccepted) {
  std::string error;
  // The byte order mark is a literal of its own because a hex escape takes in the hex digits after
  // it: written together, \xBF and the 1 of 1.5 would be read as one escape.
  const auto marked = InputScript::Parse(
      "\xEF\xBB\xBF"
      "1.5 keydown Up\n",
      error);
  ASSERT_TRUE(marked) << error;
  ASSERT_EQ(marked->Entries().size(), 1u);
  EXPECT_EQ(marked->Entries()[0].time, 1.5);
  // Exactly as many lines as allowed, each ended by a line break; one more is refused.
  std::string lines;
  // The last of these lines also ends in a line break, so the empty text after it must not count
  // as one more line.
  for (int i = 0; i < InputScript::kMaxLines; ++i) lines += "#\n";
  EXPECT_TRUE(InputScript::Parse(lines, error)) << error;
  EXPECT_FALSE(InputScript::Parse(lines + "#\n", error));
  EXPECT_NE(error.find("more than 1000000 lines"), std::string::npos) << error;
}

TEST(Keys, NamesRoundTrip) {
  // A key added before Count is covered without a change here, and fails if it has no name of its
  // own. The value 0 is left out.
  for (int i = 1; i < static_cast<int>(Key::Count); ++i) {
    const Key k = static_cast<Key>(i);
    EXPECT_EQ(KeyFromName(KeyName(k)), k);
  }
  EXPECT_EQ(KeyFromName("1"), Key::Digit1);
}

namespace {
InputEvent PadButtonEvent(InputEvent::Type t, PadButton b) {
  InputEvent e;
  e.type = t;
  e.padButton = b;
  return e;
}
InputEvent PadAxisEvent(PadAxis a, float v) {
  InputEvent e;
  e.type = InputEvent::Type::PadAxis;
  e.padAxis = a;
  e.axisValue = v;
  return e;
}
}  // namespace

TEST(InputPad, ButtonsAndAxesHoldTheKeysTheyDrive) {
  struct Case {
    const char* what;
    InputEvent press;
    Key key;
  };
  using T = InputEvent::Type;
  // A trigger at 0.3 and a stick at 0.5 press, and the 0.1 used below releases both, so the points
  // where an axis starts to hold a key lie in between; their exact values are not checked.
  const Case cases[] = {
      {"A confirms", PadButtonEvent(T::PadButtonDown, PadButton::A), Key::Return},
      {"B goes back", PadButtonEvent(T::PadButtonDown, PadButton::B), Key::Escape},
      {"Start pauses", PadButtonEvent(T::PadButtonDown, PadButton::Start), Key::Escape},
      {"X restarts at the checkpoint", PadButtonEvent(T::PadButtonDown, PadButton::X), Key::R},
      {"the right shoulder is the throttle", PadButtonEvent(T::PadButtonDown, PadButton::RightShoulder), Key::Up},
      {"the left shoulder is the brake", PadButtonEvent(T::PadButtonDown, PadButton::LeftShoulder), Key::Down},
      {"the d-pad is the arrows", PadButtonEvent(T::PadButtonDown, PadButton::DpadLeft), Key::Left},
      {"the right trigger is the throttle", PadAxisEvent(PadAxis::TriggerRight, 0.3f), Key::Up},
      {"the left trigger is the brake", PadAxisEvent(PadAxis::TriggerLeft, 1.f), Key::Down},
      {"the stick leans back", PadAxisEvent(PadAxis::LeftX, -0.5f), Key::Left},
      {"the stick leans forward", PadAxisEvent(PadAxis::LeftX, 0.5f), Key::Right},
      {"the stick pushed forward is the throttle", PadAxisEvent(PadAxis::LeftY, -0.9f), Key::Up},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputState s;
    s.Queue(c.press);
    s.Latch();
    EXPECT_TRUE(s.GetKeyDown(c.key));
    InputEvent release = c.press;
    // An axis has no release event and lets go by moving back near rest, while a button sends a
    // separate up event.
    if (release.type == T::PadAxis) {
      release.axisValue = 0.1f;  // a resting stick's drift holds nothing
    } else {
      release.type = T::PadButtonUp;
    }
    s.Queue(release);
    s.Latch();
    EXPECT_TRUE(s.GetKeyUp(c.key));
    EXPECT_FALSE(s.AnyKey());
  }
}

TEST(InputPad, AKeyIsHeldUntilItsLastSourceLetsGoAndAnUnpluggedPadLetsGoOfItsOwn) {
  using T = InputEvent::Type;
  InputState s;
  // Up gets three sources at once: the keyboard, the right trigger and the d-pad. The trigger and
  // the keyboard let go first, which must not count as a release.
  s.Queue(KeyEvent(T::KeyDown, Key::Up));
  s.Queue(PadAxisEvent(PadAxis::TriggerRight, 1.f));
  s.Queue(PadButtonEvent(T::PadButtonDown, PadButton::DpadUp));
  s.Queue(PadAxisEvent(PadAxis::LeftX, -1.f));
  s.Latch();
  EXPECT_TRUE(s.GetKeyDown(Key::Up));
  EXPECT_FLOAT_EQ(s.PadAxisValue(PadAxis::LeftX), -1.f);
  s.Queue(PadAxisEvent(PadAxis::TriggerRight, 0.f));
  s.Queue(KeyEvent(T::KeyUp, Key::Up));
  s.Latch();
  EXPECT_TRUE(s.GetKey(Key::Up)) << "the d-pad still holds it";
  EXPECT_FALSE(s.GetKeyUp(Key::Up));
  // The stick swung from one side to the other lets go of one lean and holds the other.
  s.Queue(PadAxisEvent(PadAxis::LeftX, 0.8f));
  s.Latch();
  EXPECT_TRUE(s.GetKeyUp(Key::Left));
  EXPECT_TRUE(s.GetKeyDown(Key::Right));
  // Unplugged: what the pad held goes up, the keyboard's own keys stay down.
  s.Queue(KeyEvent(T::KeyDown, Key::Down));
  s.Queue({T::PadRemoved, Key::None, 0, {}});
  s.Latch();
  EXPECT_TRUE(s.GetKeyUp(Key::Up));
  EXPECT_TRUE(s.GetKeyUp(Key::Right));
  EXPECT_TRUE(s.GetKey(Key::Down));
  EXPECT_FLOAT_EQ(s.PadAxisValue(PadAxis::LeftX), 0.f);
  // A pad plugged in again starts fresh presses.
  s.Queue(PadButtonEvent(T::PadButtonDown, PadButton::DpadUp));
  s.Latch();
  // The d-pad button was still down when the pad was removed and no up event came, so this press
  // is seen as new because the removal cleared the button.
  EXPECT_TRUE(s.GetKeyDown(Key::Up));
}

TEST(InputPad, ScriptVerbsDriveThePad) {
  std::string error;
  auto script = InputScript::Parse(
      "0 padbutton A down\n0 padaxis TriggerRight 1\n0.5 padbutton A up\n0.5 padaxis LeftX -0.75\n1 padremoved\n",
      error);
  ASSERT_TRUE(script) << error;
  InputState s;
  script->Feed(s, 0.0);
  s.Latch();
  EXPECT_TRUE(s.GetKeyDown(Key::Return));
  EXPECT_TRUE(s.GetKeyDown(Key::Up));
  script->Feed(s, 0.5);
  s.Latch();
  EXPECT_TRUE(s.GetKeyUp(Key::Return));
  EXPECT_TRUE(s.GetKeyDown(Key::Left));
  EXPECT_FLOAT_EQ(s.PadAxisValue(PadAxis::LeftX), -0.75f);
  // The script lets go of A but not of the trigger or the stick, so the releases of Up and Left
  // come from the pad's removal.
  script->Feed(s, 1.0);
  s.Latch();
  EXPECT_TRUE(s.GetKeyUp(Key::Up));
  EXPECT_TRUE(s.GetKeyUp(Key::Left));
  EXPECT_FALSE(s.AnyKey());
}

TEST(PadNames, RoundTrip) {
  for (int i = 0; i < static_cast<int>(PadButton::Count); ++i)
    EXPECT_EQ(PadButtonFromName(PadButtonName(PadButton(i))), PadButton(i));
  for (int i = 0; i < static_cast<int>(PadAxis::Count); ++i)
    EXPECT_EQ(PadAxisFromName(PadAxisName(PadAxis(i))), PadAxis(i));
}
