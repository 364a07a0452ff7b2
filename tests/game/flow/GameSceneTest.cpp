/*
 * Drives the loaded game scene the way a player would: input is queued on the scene, whole frames
 * are run, and object states, vehicle flags and screen rectangles are read back. Queued input has
 * no effect until a frame runs, so the tests repeat the cycle of queue, run and check. Most tests
 * start from the fixture's scene, store and MenuManager, with no frame run yet; the edition tests
 * load scenes of their own because the edition is chosen at loading. The touch setting and the
 * remembered touch are shared by the whole process, and the fixture's TearDown puts them back
 * between tests.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "FlowFixture.h"
#include "GameSceneFixture.h"
#include "engine/content/ResourceStore.h"
#include "engine/scene/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "game/content/GameContent.h"
#include "game/flow/Edition.h"
#include "game/flow/FlowTrace.h"
#include "game/flow/GameStart.h"
#include "game/flow/MenuNavigation.h"
#include "game/ghost/PlayButton.h"
#include "game/ghost/Recorder.h"

namespace {

using engine::GameObject;
using flowtest::GameSceneTest;
using flowtest::kContent;
using game::MenuManager;

// The first group of checks runs before any frame, so it sees what loading and creation alone have
// bound. A reference that the content fails to name shows up here rather than as a null in some
// later test.
TEST_F(GameSceneTest, OpensOnTheMainMenuWithEveryScreenAndReadoutBound) {
  for (const engine::Ref<GameObject>* screen :
       {&flow->_MainMenu, &flow->_LevelSelect, &flow->_LoadScreen, &flow->_PausedScreen, &flow->_WinScreen,
        &flow->_CrashedScreen, &flow->_GameScreen1, &flow->_GameScreen2, &flow->_CrashedSubScreen, &flow->_SkipLevel,
        &flow->_LoginPanel, &flow->_CreditsPanel, &flow->_LoadingImage})
    EXPECT_TRUE(*screen);
  EXPECT_TRUE(flow->_TimeLabel && flow->_DistanceLabel && flow->_LoadingLabel && flow->_CrashedLabel &&
              flow->_WinLabel);
  EXPECT_TRUE(flow->_SFXSource && flow->_MusicAudioSource);
  EXPECT_TRUE(flow->_ButtonClip && flow->_BoostClip && flow->_CountDownClip && flow->_CrashedClip && flow->_WinClip);
  EXPECT_TRUE(flow->_GameScreen1->GetComponent<engine::CanvasGroup>());
  // The vehicle references must lead to templates, which are copied to make a vehicle, and not to
  // objects already living in the scene.
  EXPECT_TRUE(flow->_MotoTemplate && flow->_MotoTemplate->IsTemplate());
  EXPECT_TRUE(flow->_QuadTemplate && flow->_QuadTemplate->IsTemplate());
  // Creation hid the portal and account buttons.
  EXPECT_FALSE(flow->_PortalButton1->ActiveSelf());
  EXPECT_FALSE(flow->_LogOutButton->ActiveSelf());

  // One frame on an empty store is enough to reach the title: the trace then lists _MainMenu alone
  // and levelMax reads 1, which leaves only level 1 open.
  scene.RunFrame(flowtest::kFrame);
  std::string line;
  game::AppendFlowTrace(scene, line);
  // Cutting the line at the labels key leaves just the screens part. The exact comparison then
  // proves that no second screen is listed, whatever labels follow.
  EXPECT_EQ(line.substr(0, line.find("\"labels\"")), ",\"screens\":[\"_MainMenu\"],");
  EXPECT_NE(line.find("\"Canvas/MainMenu/TapToStart\":\"Tap To Start\""), std::string::npos) << line;
  EXPECT_EQ(store->ReadInt("levelMax"), 1);
}

TEST_F(GameSceneTest, OnScreenControlsDriveTheVehicleAndTwoFingersHoldTwoControls) {
  game::Settings::Current().touchControls = true;  // as on a phone
  scene.RunFrame(flowtest::kFrame);
  game::Motorcycle_Controller& bike = StartPlay();
  // This frame lets the driving buttons appear after StartPlay has shown the in-game screens.
  // Without it the lookups below could come back null, since scene.Find passes over hidden
  // objects.
  scene.RunFrame(flowtest::kFrame);
  const GameObject* gas = scene.Find("Canvas/InGameGUI/GameScreen1/Accelerate");
  const GameObject* lean = scene.Find("Canvas/InGameGUI/GameScreen1/LeanLeft");
  ASSERT_TRUE(gas && lean);

  // Two finger numbers make two independent holds. Each release below must carry the number of its
  // own press, or it would let go of the other control.
  Touch(engine::InputEvent::Type::TouchDown, 1, *gas);
  Touch(engine::InputEvent::Type::TouchDown, 2, *lean);
  scene.RunFrame(flowtest::kFrame);
  EXPECT_TRUE(bike.accelerate);
  EXPECT_TRUE(bike.left);
  // leftORright goes with the lean flags: it is set while the left lean is held and must be clear
  // again once that finger lifts.
  EXPECT_TRUE(bike.leftORright);

  // No key of either pair acts, so the flags stay while the fingers do.
  for (int i = 0; i < 10; ++i) scene.RunFrame(flowtest::kFrame);
  EXPECT_TRUE(bike.accelerate);
  EXPECT_TRUE(bike.left);

  // Lifting finger 1 may clear accelerate only. The lean belongs to finger 2 and has to survive
  // the other control's release.
  Touch(engine::InputEvent::Type::TouchUp, 1, *gas);
  scene.RunFrame(flowtest::kFrame);
  EXPECT_FALSE(bike.accelerate);
  EXPECT_TRUE(bike.left);
  Touch(engine::InputEvent::Type::TouchUp, 2, *lean);
  scene.RunFrame(flowtest::kFrame);
  EXPECT_FALSE(bike.left);
  EXPECT_FALSE(bike.leftORright);
}

TEST_F(GameSceneTest, PauseButtonPausesAndResumeButtonResumes) {
  scene.RunFrame(flowtest::kFrame);
  StartPlay();
  scene.RunFrame(flowtest::kFrame);
  const GameObject* pause = scene.Find("Canvas/InGameGUI/GameScreen2/Pause");
  ASSERT_TRUE(pause);
  // Press and release are queued together at the same point, so they form one click on the button.
  scene.Input().Queue({engine::InputEvent::Type::PointerDown, engine::Key::None, 0, Centre(*pause)});
  scene.Input().Queue({engine::InputEvent::Type::PointerUp, engine::Key::None, 0, Centre(*pause)});
  scene.RunFrame(flowtest::kFrame);
  scene.RunFrame(flowtest::kFrame);  // the click lands with the release
  EXPECT_EQ(engine::Time::TimeScale(), 0.f);
  EXPECT_TRUE(flow->_PausedScreen->ActiveSelf());

  // Resume is looked up only now because its panel was hidden until the pause, and the scene's
  // search would not have found it earlier.
  const GameObject* resume = scene.Find("Canvas/PausedScreen/Resume");
  ASSERT_TRUE(resume);
  // The time scale is 0 at this point, so this click also proves that input and buttons keep
  // working while game time stands still. If they did not, a paused game could never be resumed.
  scene.Input().Queue({engine::InputEvent::Type::PointerDown, engine::Key::None, 0, Centre(*resume)});
  scene.Input().Queue({engine::InputEvent::Type::PointerUp, engine::Key::None, 0, Centre(*resume)});
  scene.RunFrame(flowtest::kFrame);
  scene.RunFrame(flowtest::kFrame);
  EXPECT_EQ(engine::Time::TimeScale(), 1.f);
  EXPECT_FALSE(flow->_PausedScreen->ActiveSelf());
  EXPECT_TRUE(flow->_GameScreen2->ActiveSelf());
}

}  // namespace

// ---- phone and tablet shapes ----

namespace {

struct Shape {
  int width, height;
};
// Width to height runs from 20:9 (2400x1080) through 16:9 (1920x1080 and 1280x720) to 4:3
// (2048x1536). The two 16:9 sizes differ only in scale, which catches a layout that fits by pixel
// count and not by proportion.
constexpr Shape kShapes[] = {{2400, 1080}, {1920, 1080}, {2048, 1536}, {1280, 720}};

// The rectangle on the screen around an element's corners.
struct ScreenBox {
  // In pixels, with y growing downwards, so top is the smaller y and bottom the larger.
  float left, top, right, bottom;
};
// Starts as a single point at the first corner and grows to take in the others, so neither the
// order of the corners nor a turned rectangle matters. Corners (10,20), (10,60), (90,60) and
// (90,20) give left 10, top 20, right 90, bottom 60.
ScreenBox BoxOf(const engine::RectTransform& r) {
  const auto c = r.ScreenCorners();
  ScreenBox b{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const engine::Vector2& p : c) {
    b.left = std::min(b.left, p.x);
    b.right = std::max(b.right, p.x);
    b.top = std::min(b.top, p.y);
    b.bottom = std::max(b.bottom, p.y);
  }
  return b;
}

}  // namespace

TEST_F(GameSceneTest, EveryScreenFitsPhoneAndTabletShapesWithNothingCutOff) {
  scene.RunFrame(flowtest::kFrame);
  GameObject* canvas = scene.Find("Canvas");
  ASSERT_TRUE(canvas);
  const char* screens[] = {"MainMenu",     "LevelSelect", "LoadScreen",    "InGameGUI",
                           "PausedScreen", "WinScreen",   "CrashedScreen", "CreditsPanel"};
  for (const Shape& shape : kShapes) {
    const float w = float(shape.width), h = float(shape.height);
    // No frame runs between this resize and the measuring below, so the corners have to follow the
    // new size without waiting for an update.
    scene.Input().SetScreenSize({w, h});
    for (const char* name : screens) {
      SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height) + " " + name);
      // One screen at a time, with everything it holds that is meant to show.
      for (engine::Transform* child : canvas->GetTransform().Children())
        child->GetGameObject().SetActive(child->GetGameObject().Name() == name ||
                                         child->GetGameObject().Name() == "Overlay");
      // The lookup comes after the switching above, because the scene finds a screen only while it
      // is shown.
      GameObject* screen = scene.Find(std::string("Canvas/") + name);
      ASSERT_TRUE(screen);
      int checked = 0;
      for (engine::RectTransform* r : screen->GetComponentsInChildren<engine::RectTransform>()) {
        // A scroll view's content runs past its viewport on purpose; the viewport clips it. So do
        // the shapes of a backdrop's art.
        const std::string path = r->GetGameObject().Path();
        // The slash after each name matters: the viewport's own path ends in "/Viewport", so the
        // viewport itself is still measured, and only what lies inside it is passed over.
        if (path.find("/Viewport/") != std::string::npos || path.find("/Backdrop/") != std::string::npos) continue;
        const ScreenBox b = BoxOf(*r);
        // Half a pixel of slack absorbs rounding in the layout. On a 1280 wide screen a right edge
        // at 1280.4 passes and one at 1280.6 fails.
        constexpr float kPixel = 0.5f;
        EXPECT_TRUE(b.left >= -kPixel && b.top >= -kPixel && b.right <= w + kPixel && b.bottom <= h + kPixel)
            << r->GetGameObject().Path() << " reaches " << b.left << "," << b.top << " to " << b.right << ","
            << b.bottom;
        ++checked;
      }
      // Guards against an empty pass: a screen with no rectangles, or with only skipped ones,
      // would otherwise succeed without a single check.
      EXPECT_GT(checked, 0);
    }
  }
}

TEST_F(GameSceneTest, TheDrivingButtonsShowOnlyOnceAFingerHasTouchedOrWithTheSetting) {
  const char* const buttons[] = {"Accelerate", "Brake", "LeanLeft", "LeanRight"};
  // Counts the buttons on show: the scene's search gives null for a hidden one, and each
  // comparison adds 0 or 1 to the sum. The tests below expect all or none, 4 or 0.
  const auto shown = [&] {
    int n = 0;
    for (const char* b : buttons) n += scene.Find(std::string("Canvas/InGameGUI/GameScreen1/") + b) != nullptr;
    return n;
  };
  scene.RunFrame(flowtest::kFrame);
  StartPlay();
  scene.RunFrame(flowtest::kFrame);
  EXPECT_EQ(shown(), 0) << "a desktop game starts without them";
  scene.Input().Queue({engine::InputEvent::Type::KeyDown, engine::Key::Up, 0, {}});
  scene.Input().Queue({engine::InputEvent::Type::PointerDown, engine::Key::None, 0, {640.f, 360.f}});
  scene.RunFrame(flowtest::kFrame);
  scene.Input().Queue({engine::InputEvent::Type::KeyUp, engine::Key::Up, 0, {}});
  scene.Input().Queue({engine::InputEvent::Type::PointerUp, engine::Key::None, 0, {640.f, 360.f}});
  scene.RunFrame(flowtest::kFrame);
  EXPECT_EQ(shown(), 0) << "keys and the mouse leave them hidden";
  scene.Input().Queue({engine::InputEvent::Type::TouchDown, engine::Key::None, 1, {640.f, 360.f}});
  scene.RunFrame(flowtest::kFrame);
  scene.Input().Queue({engine::InputEvent::Type::TouchUp, engine::Key::None, 1, {640.f, 360.f}});
  scene.RunFrame(flowtest::kFrame);
  EXPECT_EQ(shown(), 4) << "a finger on the screen brings them, for the rest of the session";

  // Forgetting the touch must hide the buttons again. It also clears the ground for the next
  // check, where the setting alone has to bring them back.
  game::TouchButtons::ForgetTouch();
  scene.RunFrame(flowtest::kFrame);
  EXPECT_EQ(shown(), 0);
  game::Settings::Current().touchControls = true;
  scene.RunFrame(flowtest::kFrame);
  EXPECT_EQ(shown(), 4) << "the setting shows them from the start";
}

// The level select with a desktop's habits: the wheel scrolls the list under the mouse, a
// button under the mouse is lit, and the arrow keys start on the first open level and bring the
// focused level into view.
TEST_F(GameSceneTest, TheLevelListScrollsByWheelAndKeysAndLightsTheButtonUnderTheMouse) {
  using engine::InputEvent;
  scene.RunFrame(flowtest::kFrame);
  flow->LoadLevelSelect();
  // The level buttons are built a short while after the screen opens, so several frames pass
  // before the list is searched.
  for (int i = 0; i < 10; ++i) scene.RunFrame(flowtest::kFrame);
  auto* list = scene.Find("Canvas/LevelSelect/LevelList")->GetComponent<engine::ScrollView>();
  ASSERT_NE(list, nullptr);
  const GameObject* first = scene.Find("Canvas/LevelSelect/LevelList/Viewport/LevelButtons/LevelButton1");
  ASSERT_NE(first, nullptr);
  EXPECT_FLOAT_EQ(list->NormalizedPosition().y, 0.f) << "the list starts at its top";

  // The mouse over level 1: its button lights up; the wheel turned towards the player scrolls.
  scene.Input().Queue({InputEvent::Type::PointerMove, engine::Key::None, 0, Centre(*first)});
  scene.RunFrame(flowtest::kFrame);
  auto* button = first->GetComponent<engine::Button>();
  EXPECT_TRUE(button->IsHovered());
  EXPECT_GT(first->GetComponent<engine::Image>()->Tint().r, 1.f) << "drawn brighter";
  // The wheel event is given no position of its own; the mouse was left over the list by the
  // earlier move. A negative value scrolls down the list, a positive one back up.
  InputEvent wheel;
  wheel.type = InputEvent::Type::Wheel;
  wheel.axisValue = -2.f;
  scene.Input().Queue(wheel);
  scene.RunFrame(flowtest::kFrame);
  const float scrolled = list->NormalizedPosition().y;
  EXPECT_GT(scrolled, 0.f);
  // Turning back by 5 after going down by 2 overshoots on purpose, so a position of exactly 0
  // shows that the list stops at its top.
  wheel.axisValue = 5.f;
  scene.Input().Queue(wheel);
  scene.RunFrame(flowtest::kFrame);
  EXPECT_FLOAT_EQ(list->NormalizedPosition().y, 0.f) << "and back up to the top, no further";
  scene.Input().Queue({InputEvent::Type::PointerMove, engine::Key::None, 0, {5.f, 700.f}});
  scene.RunFrame(flowtest::kFrame);
  EXPECT_FALSE(button->IsHovered()) << "the light goes with the mouse";

  // The keys: the first press focuses level 1 (not the top-left SETTINGS), the last level's
  // focus scrolls the list to show it.
  auto* nav = flow->_LevelSelect->GetComponent<game::MenuNavigation>();
  ASSERT_NE(nav, nullptr);
  // Press and release go into separate frames, so every call is one complete key press and the
  // next call starts with the key up.
  const auto press = [&](engine::Key key) {
    scene.Input().Queue({InputEvent::Type::KeyDown, key, 0, {}});
    scene.RunFrame(flowtest::kFrame);
    scene.Input().Queue({InputEvent::Type::KeyUp, key, 0, {}});
    scene.RunFrame(flowtest::kFrame);
  };
  press(engine::Key::Down);
  ASSERT_NE(nav->Focused(), nullptr);
  EXPECT_EQ(&nav->Focused()->GetGameObject(), first);
  // The first press only set the focus on level 1, so nine more reach level 10. On a fresh store
  // levels 2 to 10 are locked, which means the focus must step through locked buttons too.
  for (int i = 0; i < 9; ++i) press(engine::Key::Down);
  const GameObject* last = scene.Find("Canvas/LevelSelect/LevelList/Viewport/LevelButtons/LevelButton10");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(&nav->Focused()->GetGameObject(), last);
  // Corner 0 serves as the upper edge and corner 2 as the lower. The button has to lie between the
  // viewport's edges, give or take half a pixel.
  const auto b = last->GetComponent<engine::RectTransform>()->ScreenCorners();
  const auto v = list->Viewport()->ScreenCorners();
  EXPECT_GE(b[0].y, v[0].y - 0.5f);
  EXPECT_LE(b[2].y, v[2].y + 0.5f) << "level 10 is scrolled into view";
}

TEST_F(GameSceneTest, DrivingControlsSitUnderTheThumbsAtPhoneAndTabletShapes) {
  game::Settings::Current().touchControls = true;  // as on a phone
  scene.RunFrame(flowtest::kFrame);
  StartPlay();
  scene.RunFrame(flowtest::kFrame);
  struct Control {
    const char* path;
    bool rightHand;
  };
  const Control controls[] = {{"Canvas/InGameGUI/GameScreen1/LeanLeft", false},
                              {"Canvas/InGameGUI/GameScreen1/LeanRight", false},
                              {"Canvas/InGameGUI/GameScreen1/Brake", true},
                              {"Canvas/InGameGUI/GameScreen1/Accelerate", true}};
  for (const Shape& shape : kShapes) {
    const float w = float(shape.width), h = float(shape.height);
    scene.Input().SetScreenSize({w, h});
    // Collected anew for each screen size, so controls are compared only with others laid out on
    // the same screen.
    std::vector<ScreenBox> boxes;
    for (const Control& c : controls) {
      SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height) + " " + c.path);
      const GameObject* o = scene.Find(c.path);
      ASSERT_TRUE(o);
      const ScreenBox b = BoxOf(*o->GetComponent<engine::RectTransform>());
      // Held in landscape with both hands, the thumbs rest over the lower outer corners: each
      // control lies in the lower 45 % of the screen and the outer third of its side, clear of
      // rounded corners by 2 % of the height, and is at least 12 % of the height across.
      const float margin = 0.02f * h;
      // On 2400x1080 the top must be at 594 or below it and the bottom no lower than 1058.4. A
      // right-hand control starts at x 1600 or later, a left-hand one ends by 800, and each is at
      // least 129.6 across.
      EXPECT_GE(b.top, 0.55f * h);
      EXPECT_LE(b.bottom, h - margin);
      if (c.rightHand) {
        EXPECT_GE(b.left, w * 2.f / 3.f);
        EXPECT_LE(b.right, w - margin);
      } else {
        EXPECT_LE(b.right, w / 3.f);
        EXPECT_GE(b.left, margin);
      }
      EXPECT_GE(b.right - b.left, 0.12f * h);
      EXPECT_GE(b.bottom - b.top, 0.12f * h);
      // Two boxes are apart when one ends before the other begins, along x or along y; touching
      // edges are allowed. Comparing each control with the earlier ones covers every pair once.
      for (const ScreenBox& other : boxes)
        EXPECT_TRUE(b.right <= other.left || other.right <= b.left || b.bottom <= other.top || other.bottom <= b.top)
            << "controls overlap";
      boxes.push_back(b);
    }
  }
}

namespace {

// ---- the edition set-up before the first frame ----

TEST_F(GameSceneTest, EveryPerEditionTableHasAnEntryForEachOfTheTwentyEditions) {
  // The edition's number serves as an index into per-edition tables, so an entry left out would
  // shift or lose the values of later editions.
  for (const std::vector<std::string>* table :
       {&flow->_BannerAdIds, &flow->_InterstitialAdIds, &flow->_RewardAdIds, &flow->_VideoAdIds, &flow->_GCNames,
        &flow->_SubTitles, &flow->_PortalIds, &flow->_MoreGamesBundleID})
    EXPECT_EQ(table->size(), size_t(game::kEditionCount));
  EXPECT_EQ(flow->_GameVersions.size(), size_t(game::kEditionCount));
  EXPECT_EQ(flow->_GameName, game::BuildEdition()) << "the scene leaves the edition to the build";
}

TEST(EditionSetUp, TheEditionPicksTitleTemplatesSubtitleAndSecondVersionMark) {
  struct Case {
    game::GameName edition;
    bool quad;
    const char* subtitle;
    bool twoImage;
  };
  // Bikes and quads, first and second versions: each expected value differs somewhere in the
  // table, so a set-up that ignores the edition cannot pass.
  const Case cases[] = {
      {game::GameName::BikeHills, false, "Bike Hills", false},
      {game::GameName::QuadRuins, true, "Quad Ruins", false},
      {game::GameName::BikeHills2, false, "Bike Hills 2", true},
      {game::GameName::QuadSnow2, true, "Quad Snow 2", true},
  };
  engine::Log::SetStderr(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(game::EditionName(c.edition)));
    // Declared before the scene, as in the fixture, so that it is destroyed after it and the scene
    // has a store for its whole life. Each pass gets an empty one.
    auto progress = engine::Store::OpenInMemory();
    engine::Scene scene;
    std::string error;
    auto resources = game::OpenContent(kContent, &scene, error);
    ASSERT_TRUE(resources) << error;
    MenuManager* flow = game::LoadGameScene(scene, *resources, c.edition, error);
    ASSERT_TRUE(flow) << error;
    // The edition reaches the title, the templates and the subtitle by the end of this first
    // frame, so the checks have to wait for it.
    scene.RunFrame(flowtest::kFrame);
    EXPECT_EQ(flow->_MotorCycleTemplate.Get(), (c.quad ? flow->_QuadTemplate : flow->_MotoTemplate).Get());
    EXPECT_EQ(flow->_QuadTitle->ActiveSelf(), c.quad);
    EXPECT_EQ(flow->_BikeTitle->ActiveSelf(), !c.quad);
    EXPECT_EQ(flow->_SubTitleText->GetText(), c.subtitle);
    EXPECT_EQ(flow->_TwoImage->ActiveSelf(), c.twoImage);
    ASSERT_TRUE(flow->_PlayButton);
    // The ghost must be of the same kind as the vehicle ridden: the play button has to hold the
    // Recorder found on that kind's ghost template.
    const engine::GameObject* ghost = (c.quad ? flow->_QuadGhostTemplate : flow->_MotoGhostTemplate).Get();
    ASSERT_TRUE(ghost);
    EXPECT_EQ(flow->_PlayButton->playbackCharacterTemplate.Get(), ghost->GetComponent<game::Recorder>());
  }
  engine::Log::SetStderr(true);
}

TEST(Edition, NamesKindsAndSettings) {
  EXPECT_EQ(game::EditionName(game::GameName::QuadCoast2), "QuadCoast2");
  EXPECT_EQ(game::ParseEdition("BikeRuins"), game::GameName::BikeRuins);
  // Parsing is exact: a difference in case or an empty name gives no edition, not a nearest match
  // or a default.
  EXPECT_EQ(game::ParseEdition("bikeruins"), std::nullopt);
  EXPECT_EQ(game::ParseEdition(""), std::nullopt);
  EXPECT_EQ(game::VehicleKindName(game::GameName::BikeHills), "motorbike");
  EXPECT_EQ(game::VehicleKindName(game::GameName::QuadHills), "quad");
  // The setting is the edition's name without its vehicle and in lower case, and the digit of a
  // second version stays: QuadCoast2 gives coast2.
  EXPECT_EQ(game::SettingName(game::GameName::QuadCoast2), "coast2");
  EXPECT_EQ(game::SettingName(game::GameName::BikeWorks), "works");
  // Both editions of a pair share their setting.
  for (int v = 0; v < game::kEditionCount; v += 2)
    EXPECT_EQ(game::SettingName(game::GameName(v)), game::SettingName(game::GameName(v + 1)));
  // The first 32 characters take in three names with their commas, which is enough to fix the
  // order and the separator without repeating the whole list.
  EXPECT_EQ(game::EditionList().substr(0, 32), "BikeHills, QuadHills, BikeCoast,");
}

}  // namespace
