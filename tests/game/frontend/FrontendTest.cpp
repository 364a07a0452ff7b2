// The front end: the loading screen's progress text and its load of the next scene, the text
// fader's pulse, and the more-games button's stores.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoading.h"
#include "engine/scene/Time.h"
#include "engine/services/UrlOpener.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "game/frontend/LoadingScreen.h"
#include "game/frontend/MoreGamesButton.h"
#include "game/frontend/TextFader.h"

namespace {

using engine::AsyncSceneLoad;
using game::LoadingScreen;

// 50 frames make one second, so half a second in the fader test is 25 frames.
constexpr double kFrame = 0.02;

TEST(LoadingText, ShowsThePercentageRoundedHalvesToEven) {
  struct Case {
    float progress;
    const char* text;
  };
  // 0.125 gives 12.5, which goes to the even 12, while 0.135 gives 13.5 and goes to 14. 0.995
  // gives 99.5 and reads 100 %, so that text can appear shortly before the load is done.
  const Case cases[] = {{0.f, "LOADING\n0 %"},    {0.125f, "LOADING\n12 %"}, {0.135f, "LOADING\n14 %"},
                        {0.45f, "LOADING\n45 %"}, {0.9f, "LOADING\n90 %"},   {0.995f, "LOADING\n100 %"},
                        {1.f, "LOADING\n100 %"}};
  for (const Case& c : cases) EXPECT_EQ(LoadingScreen::LoadingText(c.progress), c.text) << c.progress;
}

// A scene with a canvas holding a label and the given component on the label's object.
struct FrontScene {
  engine::Scene scene;
  engine::TextLabel* label = nullptr;
  FrontScene() {
    engine::GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::RectTransform>();
    engine::GameObject& o = scene.CreateObject("Label", &canvas.GetTransform());
    o.AddComponent<engine::RectTransform>();
    label = &o.AddComponent<engine::TextLabel>();
    label->SetText("as authored");
  }
  // Does the main loop's work: after each frame it asks the scene list whether a loaded scene is
  // ready. It stops at once when one is, since the old scene is not meant to run on and a further
  // call would overwrite the result.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      scene.RunFrame(kFrame);
      next = engine::SceneList::AdvanceAfterFrame(scene);
      if (next) return;
    }
  }
  // Owns the loaded scene once it is handed over, and is null until then.
  std::unique_ptr<engine::Scene> next;
};

class LoadingScreenTest : public ::testing::Test {
protected:
  // The scene list is static, so the scene listed by one test is removed before the next.
  void TearDown() override { engine::SceneList::Clear(); }
  // Scene 1 is made of `steps` steps, two a frame, that count themselves.
  void ListScene(int steps) {
    // The function is stored and called only when the load begins, so the step count is captured
    // by value. The steps also hold the test object, which must outlive the load.
    engine::SceneList::Add(1, "Next", [this, steps] {
      std::vector<AsyncSceneLoad::Step> list;
      for (int i = 0; i < steps; ++i)
        list.push_back([this](engine::Scene&) {
          ++stepsRun;
          // True marks the step as finished, so each step is counted once.
          return true;
        });
      return std::make_unique<AsyncSceneLoad>(std::make_unique<engine::Scene>(), std::move(list), 2);
    });
  }
  int stepsRun = 0;
};

TEST_F(LoadingScreenTest, ShowsTheRealProgressEachFrameThenTheRunGoesOnInTheLoadedScene) {
  ListScene(8);
  FrontScene front;
  auto& screen = front.label->GetGameObject().AddComponent<LoadingScreen>();
  // The label is set before the first frame runs, so the script finds it when it starts.
  screen._LoadingLabel = front.label;
  std::vector<std::string> shown;
  // The limit of 10 frames ends the loop if the scene is never handed over; the assertion below
  // then reports it.
  for (int frame = 0; frame < 10 && !front.next; ++frame) {
    front.Frames(1);
    shown.push_back(front.label->GetText());
  }
  ASSERT_NE(front.next, nullptr) << "the loaded scene is handed over";
  // Eight steps at two a frame take four frames. The fourth writes 75 % and then runs the last two
  // steps, so the scene changes before 100 % could be written.
  EXPECT_EQ(stepsRun, 8);
  // Two of eight steps a frame; the label is written before each frame's steps.
  EXPECT_EQ(shown, (std::vector<std::string>{"LOADING\n0 %", "LOADING\n25 %", "LOADING\n50 %", "LOADING\n75 %"}));
  EXPECT_EQ(front.next->GetClock().frame, front.scene.GetClock().frame) << "its clock carries on";
  EXPECT_EQ(engine::SceneList::Pending(), nullptr);
}

TEST_F(LoadingScreenTest, ALoadDoneAtOnceNeverWritesTheLabelAndAnUnknownSceneLoadsNothing) {
  // A load without steps is complete as soon as it starts, so there is no progress to show.
  ListScene(0);
  FrontScene front;
  auto& screen = front.label->GetGameObject().AddComponent<LoadingScreen>();
  screen._LoadingLabel = front.label;
  front.Frames(1);
  EXPECT_EQ(front.label->GetText(), "as authored");
  EXPECT_NE(front.next, nullptr);

  FrontScene other;
  auto& lost = other.label->GetGameObject().AddComponent<LoadingScreen>();
  lost._LoadingLabel = other.label;
  // Only scene 1 is listed, so index 7 finds nothing; the label stays as it was and no scene
  // follows.
  lost._LevelIndex = 7;
  other.Frames(3);
  EXPECT_EQ(other.label->GetText(), "as authored");
  EXPECT_EQ(other.next, nullptr);
}

TEST(TextFaderTest, FadesOutAndInWithAPeriodOfTwiceTheDurationAndStandsStillWhilePaused) {
  FrontScene front;
  front.label->GetGameObject().AddComponent<game::TextFader>();
  // Runs the scene up to an absolute game time, not for a length of time, so the calls must go
  // forward. The small slack keeps rounding from adding a frame.
  const auto alphaAt = [&](double seconds) {
    while (front.scene.GetClock().gameTime + 1e-9 < seconds) front.scene.RunFrame(kFrame);
    return front.label->GetAlpha();
  };
  // One fade takes a second, so a frame of 0.02 s changes the alpha by about 0.02. The tolerance
  // of 0.03 therefore allows the fade to be one frame early or late.
  EXPECT_NEAR(alphaAt(0.5), 0.5f, 0.03f);
  EXPECT_NEAR(alphaAt(1.0), 0.f, 0.03f);
  EXPECT_NEAR(alphaAt(2.0), 1.f, 0.03f);
  EXPECT_NEAR(alphaAt(3.0), 0.f, 0.03f) << "the cycle repeats";
  EXPECT_NEAR(alphaAt(3.5), 0.5f, 0.03f);
  const float paused = front.label->GetAlpha();
  front.scene.GetClock().timeScale = 0.f;
  // Counts frames here because game time stands still at scale 0, and alphaAt would never reach
  // its target.
  for (int i = 0; i < 100; ++i) front.scene.RunFrame(kFrame);
  EXPECT_EQ(front.label->GetAlpha(), paused) << "paused game time stops the fade and its waits";
  front.scene.GetClock().timeScale = 1.f;
  // The fade picks up where it stopped: half a second of game time after 3.5 s it is back at full
  // alpha, with the paused frames not counted.
  EXPECT_NEAR(alphaAt(4.0), 1.f, 0.03f);
}

TEST(MoreGamesButtonTest, OpensThePageOfItsStoreAndNothingForAnUnknownOne) {
  engine::UrlOpener::SetMode(engine::UrlOpenMode::Record);
  engine::Scene scene;
  auto& button = scene.CreateObject("MoreGames").AddComponent<game::MoreGamesButton>();
  // The order of the pages matters, because the platform's number is the index into this list.
  button._StorePages = {"https://play.example/dev", "amzn://apps/android?s=maker", "https://apps.example/artist",
                        "https://maker.example/games", "ms-windows-store://publisher/?name=maker"};
  for (int platform = 0; platform < game::MoreGamesButton::kPlatformCount; ++platform) {
    button.Platform = static_cast<game::MoreGamesButton::Platforms>(platform);
    button.OpenStore();
    EXPECT_EQ(engine::UrlOpener::LastOpened(), button._StorePages[static_cast<size_t>(platform)]);
  }
  // 5 is one past the last page, so the address left by the loop's final pass, index 4, has to
  // remain.
  button.Platform = static_cast<game::MoreGamesButton::Platforms>(5);
  button.OpenStore();
  EXPECT_EQ(engine::UrlOpener::LastOpened(), button._StorePages[4]) << "platform 5 opens nothing";
  engine::UrlOpener::SetMode(engine::UrlOpenMode::System);
}

}  // namespace
