// The menus on the real game scene: the title's tap, the level select's ten buttons with their
// lock state and best time, their presses, the sound toggle, the outside pages and the way back
// to the title.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GameSceneFixture.h"
#include "engine/audio/AudioListener.h"
#include "engine/scene/Time.h"
#include "engine/services/UrlOpener.h"
#include "engine/ui/Image.h"
#include "engine/ui/Notice.h"
#include "game/contract/CourseContract.h"
#include "game/flow/LevelButtonScript.h"
#include "game/flow/LevelSelectButtonPress.h"
#include "game/flow/ProgressKeys.h"

namespace {

using engine::Color;
using engine::GameObject;
using flowtest::GameSceneTest;
using game::LevelButtonScript;

// The container of the level buttons inside the scrolling list. The tests append "/LevelButton"
// and a level number to it to name one button.
constexpr const char* kButtons = "Canvas/LevelSelect/LevelList/Viewport/LevelButtons";

// Adds to the loaded scene what menu tests need: running time forward, clicking by path and
// reading the level buttons as they stand now.
class MenusTest : public GameSceneTest {
protected:
  void Frames(double seconds) {
    // Runs enough whole frames to cover the time. The tiny allowance stops a rounding error in the
    // sum from adding a frame: if the steps add up to a hair under 0.25, the loop still ends
    // there.
    for (double t = 0; t < seconds - 1e-9; t += flowtest::kFrame) scene.RunFrame(flowtest::kFrame);
  }
  // Names the button by its path, so the click does not depend on layout or screen size. The frame
  // run here means the button's effect can be checked as soon as this returns.
  void Click(const std::string& path) {
    engine::InputEvent e;
    e.type = engine::InputEvent::Type::Click;
    e.path = path;
    scene.Input().Queue(e);
    scene.RunFrame(flowtest::kFrame);
  }
  // The title's tap, then long enough for the level buttons to be built.
  void OpenLevelSelect() {
    // The title needs a first frame before it can take the tap, which goes to an open spot on the
    // screen and not to a particular button.
    scene.RunFrame(flowtest::kFrame);
    scene.Input().Queue({engine::InputEvent::Type::PointerDown, engine::Key::None, 0, {640.f, 360.f}});
    scene.Input().Queue({engine::InputEvent::Type::PointerUp, engine::Key::None, 0, {640.f, 360.f}});
    Frames(0.25);
  }
  // Returns the buttons in the container's child order, which the tests read as level order, so
  // level n is at index n - 1. The result is empty while the container is hidden. The pointers go
  // stale when the list is rebuilt, so fetch them again after each visit.
  std::vector<LevelButtonScript*> Buttons() const {
    std::vector<LevelButtonScript*> out;
    const GameObject* container = scene.Find(kButtons);
    if (!container) return out;
    // A rebuild can leave old buttons waiting to be destroyed beside the new ones; counting those
    // would give more than ten.
    for (const engine::Transform* child : container->GetTransform().Children())
      if (!child->GetGameObject().IsDestroying())
        if (auto* b = child->GetGameObject().GetComponent<LevelButtonScript>()) out.push_back(b);
    return out;
  }
  static std::string Caption(const LevelButtonScript* b) { return b->_Text ? b->_Text->GetText() : "(no label)"; }
  // Compares exactly, without a tolerance, because the expected colours are the script's own
  // constants. An ASSERT may only stand in a function returning void, hence no result.
  static void ExpectColour(const LevelButtonScript* b, Color c) {
    ASSERT_TRUE(b->_Text);
    const Color got = b->_Text->color;
    EXPECT_TRUE(got.r == c.r && got.g == c.g && got.b == c.b && got.a == c.a)
        << Caption(b) << ": " << got.r << " " << got.g << " " << got.b << " " << got.a;
  }
};

TEST_F(MenusTest, FirstLaunchOpensLevelOneOnlyAndAFinishShowsItsTimeAndOpensTheNext) {
  OpenLevelSelect();
  EXPECT_FALSE(flow->_MainMenu->ActiveSelf());
  EXPECT_TRUE(flow->_LevelSelect->ActiveSelf());
  std::vector<LevelButtonScript*> buttons = Buttons();
  ASSERT_EQ(buttons.size(), 10u);
  EXPECT_EQ(Caption(buttons[0]), "Level 1 - No Score");
  ExpectColour(buttons[0], LevelButtonScript::kOpenColour);
  EXPECT_FALSE(buttons[0]->LevelLocked);
  for (int n = 2; n <= 10; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(buttons[n - 1]->LevelName, n);
    EXPECT_EQ(Caption(buttons[n - 1]), "Level " + std::to_string(n) + " - Locked");
    ExpectColour(buttons[n - 1], LevelButtonScript::kLockedColour);
    EXPECT_TRUE(buttons[n - 1]->LevelLocked);
  }

  // Level 1 finished in 83.25 s, then back to the level select.
  flow->_LevelNumber = 1;
  // 83.25 s is 1 minute, 23 seconds and 25 hundredths, which the button must show as 01:23:25.
  flow->_LevelTimer = 83.25f;
  flow->Finished();
  // Goes straight from the finish to the level select, so this call also has to hide the finish
  // screen, as the last check confirms.
  flow->LoadLevelSelect();
  Frames(0.25);
  buttons = Buttons();
  ASSERT_EQ(buttons.size(), 10u) << "a second visit rebuilds the list: still exactly ten";
  EXPECT_EQ(Caption(buttons[0]), "Level 1 - 01:23:25");
  ExpectColour(buttons[0], LevelButtonScript::kBestTimeColour);
  EXPECT_EQ(Caption(buttons[1]), "Level 2 - No Score");
  ExpectColour(buttons[1], LevelButtonScript::kOpenColour);
  EXPECT_EQ(Caption(buttons[2]), "Level 3 - Locked");
  EXPECT_FALSE(flow->_WinScreen->ActiveSelf());
}

TEST_F(MenusTest, AStoredLevelMaxBelowOneOrOfAnotherTypeStillOpensLevelOne) {
  OpenLevelSelect();
  // Zero, a negative number and a text where a number belongs: each is written over the one before
  // and followed by a fresh visit to the list.
  const std::function<void()> bad[] = {
      [this] { store->WriteInt("levelMax", 0); },
      [this] { store->WriteInt("levelMax", -3); },
      [this] { store->WriteText("levelMax", "two"); },
  };
  for (const auto& write : bad) {
    write();
    flow->LoadLevelSelect();
    Frames(0.25);
    const std::vector<LevelButtonScript*> buttons = Buttons();
    ASSERT_EQ(buttons.size(), 10u);
    EXPECT_FALSE(buttons[0]->LevelLocked) << store->ReadText("levelMax") << store->ReadInt("levelMax");
    EXPECT_TRUE(buttons[1]->LevelLocked);
  }
  // The last bad value written was the text, and finishing level 1 must still leave the number 2
  // in the store.
  flow->_LevelNumber = 1;
  flow->_LevelTimer = 50.f;
  flow->Finished();
  EXPECT_EQ(store->ReadInt("levelMax"), 2) << "finishing level 1 opens level 2";
}

TEST_F(MenusTest, AStoreThatKeepsItsProgressInMemoryOnlyIsToldOnTheScreen) {
  engine::LogCapture log;
  // Opening still yields a usable store, only one that keeps nothing. It is held to the end of the
  // test so that it is there when the frame runs and the notice is looked for.
  const auto lost = engine::Store::Open("/dev/null/data/progress.db");  // no folder can be made there
  ASSERT_FALSE(lost->IsPersistent());
  scene.RunFrame(flowtest::kFrame);
  EXPECT_NE(engine::Notice::Shown().find("YOUR PROGRESS WILL NOT BE SAVED THIS TIME"), std::string::npos)
      << engine::Notice::Shown();
}

// The counterpart of the test above: the fixture asks for an in-memory store outright, so nothing
// has failed and the player is told nothing.
TEST_F(MenusTest, AStoreMeantForMemoryShowsNoNotice) {
  scene.RunFrame(flowtest::kFrame);
  EXPECT_EQ(engine::Notice::Shown().find("WILL NOT BE SAVED"), std::string::npos);
}

TEST_F(MenusTest, VisitsCloserThanTheButtonsDelayStillLeaveExactlyTen) {
  OpenLevelSelect();
  // Each visit comes 0.05 s after the last, before the previous one's delayed build is due. The
  // builds must not pile up into twenty or more buttons once the longer wait has let them finish.
  for (int i = 0; i < 3; ++i) {
    flow->LoadLevelSelect();
    Frames(0.05);
  }
  Frames(0.2);
  EXPECT_EQ(Buttons().size(), 10u);
}

TEST_F(MenusTest, ALockedButtonOnlyClicksAndAnOpenOneLoadsItsLevel) {
  OpenLevelSelect();
  const std::string locked = std::string(kButtons) + "/LevelButton5";
  ASSERT_NE(scene.Find(locked), nullptr);
  Click(locked);
  // Waits half a second before checking, so a load that started late would be caught as well.
  Frames(0.5);
  EXPECT_TRUE(flow->_LevelSelect->ActiveSelf());
  EXPECT_FALSE(flow->_LoadScreen->ActiveSelf());

  Click(std::string(kButtons) + "/LevelButton1");
  EXPECT_TRUE(flow->_LoadScreen->ActiveSelf());
  EXPECT_FALSE(flow->_LevelSelect->ActiveSelf());
  EXPECT_EQ(flow->_LevelNumber, 1);
  EXPECT_EQ(flow->_LoadingLabel->GetText(), "LOADING");
}

TEST_F(MenusTest, TheSoundToggleSwitchesTheMasterVolumeAndTwiceIsBackOn) {
  OpenLevelSelect();
  // The master volume is shared by the whole process, so the test stops here if it does not start
  // at full; the first click would otherwise turn the sound on and not off.
  ASSERT_EQ(engine::AudioListener::Volume(), 1.f);
  Click("Canvas/LevelSelect/Sound");
  EXPECT_EQ(engine::AudioListener::Volume(), 0.f);
  EXPECT_EQ(flow->_SoundLabel->GetText(), "Sound: Off");
  EXPECT_FALSE(flow->_SoundOn);
  Click("Canvas/LevelSelect/Sound");
  EXPECT_EQ(engine::AudioListener::Volume(), 1.f);
  EXPECT_EQ(flow->_SoundLabel->GetText(), "Sound: On");
  EXPECT_TRUE(flow->_SoundOn);
  // Any volume but full (an advert muted it) counts as off: the toggle turns it on.
  engine::AudioListener::SetVolume(0.3f);
  // Called directly, not through a click, since only the choice between on and off is in question
  // here: 0.3 is neither 0 nor 1 and must lead to 1.
  flow->SoundButton();
  EXPECT_EQ(engine::AudioListener::Volume(), 1.f);
  EXPECT_TRUE(flow->_SoundOn);
}

TEST_F(MenusTest, OutsidePagesOpenTheEditionsAddresses) {
  // In this mode an address is recorded for LastOpened to return and no browser starts. The mode
  // outlives the test, so the last line sets it back.
  engine::UrlOpener::SetMode(engine::UrlOpenMode::Record);
  OpenLevelSelect();
  Click("Canvas/LevelSelect/MoreGames");
  // The edition's number picks the identifier, which is appended to the store page's address. The
  // bound is asserted first because indexing a vector past its end is undefined.
  const auto index = static_cast<size_t>(flow->_GameName);
  ASSERT_LT(index, flow->_MoreGamesBundleID.size());
  EXPECT_EQ(engine::UrlOpener::LastOpened(), flow->_MoreGamesStorePage + flow->_MoreGamesBundleID[index]);
  EXPECT_EQ(engine::UrlOpener::LastOpened().rfind("https://", 0), 0u);
  Click("Canvas/LevelSelect/GooglePlay");
  EXPECT_EQ(engine::UrlOpener::LastOpened(), flow->_GooglePlayPage);
  Click("Canvas/LevelSelect/FB");
  EXPECT_EQ(engine::UrlOpener::LastOpened(), flow->_FBPage);
  // An edition without an identifier opens nothing.
  flow->_MoreGamesBundleID.clear();
  // The address recorded last is still the one from the FB button, which shows that this press
  // opened nothing.
  flow->MoreGamesButton1();
  EXPECT_EQ(engine::UrlOpener::LastOpened(), flow->_FBPage);
  engine::UrlOpener::SetMode(engine::UrlOpenMode::System);
}

TEST_F(MenusTest, CreditsAndBackAndTheLocalSavesButton) {
  OpenLevelSelect();
  Click("Canvas/LevelSelect/Credits");
  EXPECT_TRUE(flow->_CreditsPanel->ActiveSelf());
  EXPECT_FALSE(flow->_LevelSelect->ActiveSelf());
  Click("Canvas/CreditsPanel/Back");
  EXPECT_FALSE(flow->_CreditsPanel->ActiveSelf());
  EXPECT_TRUE(flow->_LevelSelect->ActiveSelf());

  // Removes the stored level and shows the login panel by hand, so the 1 read back below can only
  // come from pressing LocalSaves.
  store->Delete(game::ProgressKeys::kLevelMax);
  flow->_LoginPanel->SetActive(true);
  Click("Canvas/LoginPanel/LocalSaves");
  EXPECT_EQ(store->ReadText(game::ProgressKeys::kCurrentMode, ""), "LocalSave");
  EXPECT_EQ(store->ReadInt(game::ProgressKeys::kLevelMax, 0), 1);
  EXPECT_EQ(flow->_LevelMax, 1);
  EXPECT_FALSE(flow->_LoginPanel->ActiveSelf());
  EXPECT_TRUE(flow->_LevelSelect->ActiveSelf());
}

TEST_F(MenusTest, TheMainMenuCoversTheViewTakesTheVehicleAwayAndRunsTimeAgain) {
  // The level ridden stays in the scene behind the menu (the title's moving picture keeps away).
  scene.CreateObject(std::string(game::CourseContract::kStartPosition));
  game::Motorcycle_Controller& vehicle = StartPlay();
  // The tag is what the last check searches by, so the vehicle needs it for its removal to be
  // seen.
  vehicle.GetGameObject().SetTag("Player");
  // Sets up a paused ride: time stopped and the pause screen showing. Leaving for the title has to
  // undo both, or the menu would open with time standing still.
  engine::Time::SetTimeScale(0.f);
  flow->_PausedScreen->SetActive(true);
  flow->LoadMainMenu();
  scene.RunFrame(flowtest::kFrame);
  EXPECT_TRUE(flow->_MainMenu->ActiveSelf());
  EXPECT_FALSE(flow->_PausedScreen->ActiveSelf());
  EXPECT_EQ(flow->_Overlay->GetAlpha(), 1.f);
  EXPECT_TRUE(flow->_Overlay->GetGameObject().ActiveSelf());
  EXPECT_EQ(engine::Time::TimeScale(), 1.f);
  EXPECT_EQ(scene.FindWithTag("Player"), nullptr);
}

TEST_F(MenusTest, ThePauseScreensRestartLoadsTheLevelAgain) {
  StartPlay();
  // StartPlay makes a vehicle but picks no level, so the number that Restart has to load again is
  // set here.
  flow->_LevelNumber = 1;
  scene.RunFrame(flowtest::kFrame);
  flow->PausePressed();
  ASSERT_TRUE(flow->_PausedScreen->ActiveSelf());
  Click("Canvas/PausedScreen/Restart");
  EXPECT_TRUE(flow->_LoadScreen->ActiveSelf()) << "the level loads again";
  EXPECT_EQ(flow->_LevelNumber, 1);
}

TEST_F(MenusTest, TheLeaveButtonHidesTheInGameInterfaceTakesTheVehicleAwayAndPauses) {
  GameObject& holder = scene.CreateObject("LeaveButton");
  // The script sits on a bare object and is pressed by a direct call, so the test covers what the
  // press does and not how a button reaches it.
  auto& leave = holder.AddComponent<game::LevelSelectButtonPress>();
  StartPlay();
  engine::Time::SetTimeScale(1.f);
  scene.RunFrame(flowtest::kFrame);
  leave.ButtonPress();
  scene.RunFrame(flowtest::kFrame);
  // Null means that the interface is hidden, since the scene's search passes over inactive
  // objects; the vehicle below has to be gone in the same way.
  EXPECT_EQ(scene.Find("InGameGUI"), nullptr);
  EXPECT_EQ(scene.Find("Motorcycle"), nullptr);
  EXPECT_EQ(engine::Time::TimeScale(), 0.f);
  EXPECT_TRUE(flow->_PausedScreen->ActiveSelf());
}

}  // namespace
