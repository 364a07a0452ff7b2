/*
 * Plays pointer events and fixed time steps through a small scene and checks how fades, group
 * alpha, buttons and scroll views respond. Queue only stores an event; it takes effect when Frames
 * runs the scene, so each gesture alternates the two. Canvas positions are measured from the
 * centre with y up, while pointer positions are pixels of a 1280 x 720 screen from its top left
 * with y down. Listeners write into locals of the test, which the checks then read.
 */
#include <vector>

#include "UiFixture.h"
#include "engine/scene/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

using CrossFade = testing::UiTest;
using GroupAlpha = testing::UiTest;
using Buttons = testing::UiTest;
using Scrolling = testing::UiTest;
using T = InputEvent::Type;

TEST_F(CrossFade, ReachesTheTargetAfterTheDurationInGameTime) {
  Image& image = AddImage("Label", {0, 0}, {100, 40});
  // The fade starts inside a frame, from an update; its first step is that frame's.
  FrameDoing([&] { image.CrossFadeAlpha(0.f, 1.f, false); });
  // The frame that starts the fade already counts as one step of 1/50 s, so alpha is 0.98 here and
  // not 1.
  EXPECT_NEAR(image.GetAlpha(), 1.f - kFrame, 1e-5f);
  Frames(24);  // 25 steps: half way
  EXPECT_NEAR(image.GetAlpha(), 0.5f, 1e-4f);
  Frames(25);  // 50 steps: one second
  EXPECT_FLOAT_EQ(image.GetAlpha(), 0.f);
  EXPECT_FALSE(image.IsFading());
  // Back to 1 over a second, starting from where it is.
  FrameDoing([&] { image.CrossFadeAlpha(1.f, 1.f, false); });
  // 49 frames and the starting one make the 50 steps of a full second.
  Frames(49);
  EXPECT_FLOAT_EQ(image.GetAlpha(), 1.f);
}

TEST_F(CrossFade, StandsStillWhilePausedUnlessItIgnoresTheTimeScale) {
  Image& scaled = AddImage("Scaled", {0, 0}, {10, 10});
  Image& realtime = AddImage("Realtime", {20, 0}, {10, 10});
  // The time scale is global, so the test sets it back to 1 at its end; otherwise later tests
  // would run with time stopped.
  Time::SetTimeScale(0.f);
  FrameDoing([&] {
    scaled.CrossFadeAlpha(0.f, 1.f, false);
    realtime.CrossFadeAlpha(0.f, 1.f, true);
  });
  // With the starting frame this is one second of real time: the realtime fade completes while the
  // scaled one has not moved.
  Frames(49);
  EXPECT_FLOAT_EQ(scaled.GetAlpha(), 1.f);
  EXPECT_FLOAT_EQ(realtime.GetAlpha(), 0.f);
  Time::SetTimeScale(1.f);
}

TEST_F(CrossFade, ZeroDurationSetsTheAlphaAtOnceAndReplacesARunningFade) {
  Image& overlay = AddImage("Overlay", {0, 0}, {1280, 720});
  overlay.SetAlpha(0.01f);
  overlay.CrossFadeAlpha(1.f, 0.f, false);
  // No frame has run since the call, so a fade of zero length must act inside CrossFadeAlpha
  // itself.
  EXPECT_FLOAT_EQ(overlay.GetAlpha(), 1.f);
  overlay.CrossFadeAlpha(0.01f, 3.f, false);
  Frames(10);
  // Ten steps are 0.2 s of a 3 s fade: 1 - 0.99 * 0.2 / 3 is about 0.934.
  EXPECT_GT(overlay.GetAlpha(), 0.9f);
  overlay.CrossFadeAlpha(1.f, 0.f, false);  // a new load covers the view again at once
  // If the old fade were still running, these frames would pull the alpha below 1 again.
  Frames(5);
  EXPECT_FLOAT_EQ(overlay.GetAlpha(), 1.f);
}

TEST_F(GroupAlpha, NestedGroupsMultiplyUnlessOneIgnoresItsParents) {
  RectTransform& screen = AddRect("GameScreen1", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto& outer = screen.GetGameObject().AddComponent<CanvasGroup>();
  RectTransform& panel = AddRect("Panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, &screen.GetGameObject());
  auto& inner = panel.GetGameObject().AddComponent<CanvasGroup>();
  Image& image = AddImage("Icon", {0, 0}, {10, 10}, &panel.GetGameObject());
  // The image's own alpha is a factor in each case below, which is why two groups at 1 still give
  // 0.5.
  image.color.a = 0.5f;
  struct Case {
    float outer, inner;
    bool ignoreParents;
    float expected;
  };
  // Expected is outer * inner * 0.5, for example 0.5 * 0.5 * 0.5 = 0.125. In the last case the
  // inner group ignores its parents, so the outer 0.2 drops out and 0.5 * 0.5 = 0.25 remains.
  const Case cases[] = {
      {1.f, 1.f, false, 0.5f}, {0.3f, 1.f, false, 0.15f}, {0.5f, 0.5f, false, 0.125f}, {0.2f, 0.5f, true, 0.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.outer << " x " << c.inner << (c.ignoreParents ? " ignoring parents" : ""));
    outer.alpha = c.outer;
    inner.alpha = c.inner;
    inner.ignoreParentGroups = c.ignoreParents;
    EXPECT_NEAR(image.EffectiveAlpha(), c.expected, 1e-6f);
  }
  // A disabled group counts for nothing.
  inner.ignoreParentGroups = false;
  // At alpha 0 the outer group would hide the image completely if it still counted. The inner
  // group keeps 0.5 from the last case, hence 0.25.
  outer.alpha = 0.f;
  outer.SetEnabled(false);
  EXPECT_NEAR(image.EffectiveAlpha(), 0.25f, 1e-6f);
}

// Two on-screen controls, as the in-game screen has them.
struct Controls {
  Button* throttle;
  Button* lean;
  std::vector<std::string> log;
};

// Adds a button to each image's object, the first as throttle and the second as lean. Listeners
// are left to the caller, because they refer to the log in the returned struct.
Controls MakeControls(Image& a, Image& b) {
  return {&a.GetGameObject().AddComponent<Button>(), &b.GetGameObject().AddComponent<Button>(), {}};
}

TEST_F(Buttons, TwoFingersHoldTwoButtonsIndependently) {
  Image& throttleImage = AddImage("Throttle", {500, -250}, {200, 200});
  Image& leanImage = AddImage("Lean", {-500, -250}, {200, 200});
  Controls c = MakeControls(throttleImage, leanImage);
  // The listeners keep a reference to this vector, so it has to outlive the last frame that can
  // call them.
  std::vector<std::string>& log = c.log;
  c.throttle->AddPressListener([&] { log.push_back("throttle down"); });
  c.throttle->AddReleaseListener([&] { log.push_back("throttle up"); });
  c.throttle->AddClickListener([&] { log.push_back("throttle click"); });
  c.lean->AddPressListener([&] { log.push_back("lean down"); });
  c.lean->AddReleaseListener([&] { log.push_back("lean up"); });
  c.lean->AddClickListener([&] { log.push_back("lean click"); });
  // The button centres in screen pixels: 640 + 500 = 1140 and 360 + 250 = 610 for the throttle,
  // 640 - 500 = 140 for the lean.
  const Vector2 onThrottle{1140, 610}, onLean{140, 610};

  Queue(T::TouchDown, 1, onThrottle);
  Frames(1);
  Queue(T::TouchDown, 2, onLean);
  Frames(1);
  EXPECT_TRUE(c.throttle->IsPressed());
  EXPECT_TRUE(c.lean->IsPressed());
  // The lean finger slides off its button and lifts: released, no click; throttle still held.
  Queue(T::TouchMove, 2, {640, 360});
  Frames(1);
  Queue(T::TouchUp, 2, {640, 360});
  Frames(2);
  EXPECT_FALSE(c.lean->IsPressed());
  EXPECT_TRUE(c.throttle->IsPressed());
  Queue(T::TouchUp, 1, onThrottle);
  Frames(2);
  EXPECT_FALSE(c.throttle->IsPressed());
  // Release comes before click. There is no "lean click", because that finger lifted away from its
  // button.
  const std::vector<std::string> expected = {"throttle down", "lean down", "lean up", "throttle up", "throttle click"};
  EXPECT_EQ(log, expected);
}

TEST_F(Buttons, ASecondFingerOnAHeldButtonDoesNotPressOrReleaseItAgain) {
  Image& image = AddImage("Throttle", {0, 0}, {200, 200});
  auto& button = image.GetGameObject().AddComponent<Button>();
  int presses = 0, releases = 0;
  button.AddPressListener([&] { ++presses; });
  button.AddReleaseListener([&] { ++releases; });
  // Both points lie on the button, which spans x 540 to 740. It stays pressed until the last
  // finger on it lifts, so the first lift gives no release.
  Queue(T::TouchDown, 1, {600, 360});
  Queue(T::TouchDown, 2, {680, 360});
  Frames(1);
  Queue(T::TouchUp, 1, {600, 360});
  Frames(2);
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(releases, 0);
  EXPECT_TRUE(button.IsPressed());
  Queue(T::TouchUp, 2, {680, 360});
  Frames(2);
  EXPECT_EQ(releases, 1);
}

TEST_F(Buttons, TheTopmostGraphicTakesThePressAndBlockingGroupsLetItThrough) {
  Image& back = AddImage("Back", {0, 0}, {400, 400});
  auto& backButton = back.GetGameObject().AddComponent<Button>();
  Image& front = AddImage("Front", {0, 0}, {100, 100});
  int backClicks = 0;
  backButton.AddClickListener([&] { ++backClicks; });
  UiSystem* ui = UiSystem::Of(&scene);
  ASSERT_NE(ui, nullptr);
  // The front image has no button: it swallows the press.
  EXPECT_EQ(ui->ButtonAt({640, 360}), nullptr);
  // The back image spans x 440 to 840 and the front one 590 to 690, so x = 500 touches only the
  // back.
  EXPECT_EQ(ui->ButtonAt({500, 360}), &backButton);
  // A group that does not block raycasts makes the front image transparent to the pointer.
  auto& group = front.GetGameObject().AddComponent<CanvasGroup>();
  group.blocksRaycasts = false;
  EXPECT_EQ(ui->ButtonAt({640, 360}), &backButton);
  // The mouse clicks like a finger.
  Queue(T::PointerDown, 0, {640, 360});
  Frames(1);
  Queue(T::PointerUp, 0, {640, 360});
  Frames(2);
  EXPECT_EQ(backClicks, 1);
  // Not interactable: no press, no click.
  backButton.interactable = false;
  Queue(T::PointerDown, 0, {640, 360});
  Frames(1);
  Queue(T::PointerUp, 0, {640, 360});
  Frames(2);
  // Still 1, the click from before the button was switched off.
  EXPECT_EQ(backClicks, 1);
}

TEST_F(Buttons, HidingAHeldButtonReleasesIt) {
  Image& image = AddImage("Throttle", {0, 0}, {200, 200});
  auto& button = image.GetGameObject().AddComponent<Button>();
  int releases = 0, clicks = 0;
  button.AddReleaseListener([&] { ++releases; });
  button.AddClickListener([&] { ++clicks; });
  Queue(T::TouchDown, 1, {640, 360});
  Frames(1);
  image.GetGameObject().SetActive(false);
  // No frame runs between hiding and this check: the release has to come from the deactivation
  // itself. Otherwise a control hidden under a finger would stay held.
  EXPECT_EQ(releases, 1);
  // The finger lifts after the button has already let go, which must bring neither a second
  // release nor a click.
  Queue(T::TouchUp, 1, {640, 360});
  Frames(2);
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(clicks, 0);
}

TEST_F(Scrolling, DraggingMovesTheContentWithinItsEndsAndCancelsTheClick) {
  RectTransform& view = AddRect("LevelList", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 400});
  view.GetGameObject().AddComponent<Image>();
  auto& scroll = view.GetGameObject().AddComponent<ScrollView>();
  // Content hangs from the top edge of the view, so its y position is the distance scrolled. With
  // 1000 units in a view of 400 it can run from 0 to 600.
  RectTransform& content = AddRect("Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1000}, &view.GetGameObject());
  scroll.content = &content;
  Image& item = AddImage("Level1", {0, 0}, {280, 80}, &content.GetGameObject());
  auto& button = item.GetGameObject().AddComponent<Button>();
  int clicks = 0;
  button.AddClickListener([&] { ++clicks; });
  // The item sits in the middle of the 1000-unit list; scroll to show it, then drag up by 200 px.
  content.anchoredPosition.y = 300.f;
  // At scroll 300 the content's top is at screen y 160 - 300 = -140, and the item's centre is 500
  // below it, at 360. The touch therefore starts on the button, and the missing click is due to
  // the drag.
  Queue(T::TouchDown, 1, {640, 360});
  Frames(1);
  Queue(T::TouchMove, 1, {640, 260});
  Frames(1);
  Queue(T::TouchMove, 1, {640, 160});
  Frames(1);
  Queue(T::TouchUp, 1, {640, 160});
  Frames(2);
  EXPECT_EQ(clicks, 0);
  // The finger went up from 360 to 160, which adds 200 to the starting 300.
  EXPECT_NEAR(content.anchoredPosition.y, 500.f, 0.01f);
  // Past the end: the list stops with its bottom at the viewport's bottom.
  scroll.ScrollBy({0.f, 5000.f});
  EXPECT_NEAR(content.anchoredPosition.y, 600.f, 0.01f);
  // Normalized y is 0 at the top of the list and 1 at its end.
  EXPECT_NEAR(scroll.NormalizedPosition().y, 1.f, 1e-5f);
  scroll.SetNormalizedPosition({0.f, 0.f});
  EXPECT_NEAR(content.anchoredPosition.y, 0.f, 0.01f);
}

}  // namespace
}  // namespace engine
