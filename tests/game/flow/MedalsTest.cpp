// Par times and medals: the bands against par, where the par comes from (the setting's par file,
// read through the content), and the medal discs of the real game scene's finish screen and level
// buttons, which leave every text as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

#include "GameSceneFixture.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "game/flow/MedalBadges.h"
#include "game/flow/ParTimes.h"
#include "game/flow/ProgressKeys.h"
#include "game/flow/Readouts.h"
#include "support/RunRidgerun.h"

namespace {

using game::GameName;
using game::Medal;
using game::MedalFor;

TEST(MedalFor, BandsEndAtParAnd115And140PercentToTheMillisecond) {
  struct Case {
    float seconds;
    std::optional<float> par;
    Medal medal;
  };
  const Case cases[] = {
      {40.f, 40.f, Medal::Gold},
      {10.f, 40.f, Medal::Gold},
      {40.0004f, 40.f, Medal::Gold},
      {40.001f, 40.f, Medal::Silver},
      {46.f, 40.f, Medal::Silver},
      {46.001f, 40.f, Medal::Bronze},
      {56.f, 40.f, Medal::Bronze},
      {56.001f, 40.f, Medal::None},
      {300.f, 40.f, Medal::None},
      {40.f, std::nullopt, Medal::None},
      {40.f, 0.f, Medal::None},
      {-1.f, 40.f, Medal::None},
      {std::numeric_limits<float>::quiet_NaN(), 40.f, Medal::None},
      {std::numeric_limits<float>::infinity(), 40.f, Medal::None},
      {40.f, std::numeric_limits<float>::infinity(), Medal::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MedalFor(c.seconds, c.par), c.medal)
        << c.seconds << " s against " << (c.par ? std::to_string(*c.par) : std::string("no par"));
  }
}

TEST(ParTimes, EachVehicleKindHasItsOwnParAndZeroOrAMissingEntryIsNone) {
  game::ParTimes par;
  par.motorbike = {50.f, 0.f};
  par.quad = {40.f};
  EXPECT_EQ(par.For(GameName::BikeCoast, 1), 50.f);
  EXPECT_EQ(par.For(GameName::QuadCoast, 1), 40.f);
  EXPECT_EQ(par.For(GameName::BikeCoast, 2), std::nullopt);
  EXPECT_EQ(par.For(GameName::QuadCoast, 2), std::nullopt);
  EXPECT_EQ(par.For(GameName::QuadCoast, 0), std::nullopt);
  EXPECT_EQ(par.For(GameName::BikeCoast, 11), std::nullopt);
}

// A copy of the shipped content whose "coast" setting has a par file: the quad rides level 1 to
// a par of 40 s, the motorbike to 50 s; level 2 has none.
const std::string kParFile = R"({"template": {"name": "ParTimes", "components": [
  {"type": "ParTimes", "fields": {"motorbike": [50, 0], "quad": [40.000, 0]}}
]}})";

class MedalsTest : public flowtest::GameSceneTest {
protected:
  testsupport::TempDir copy{"ridgerun-medals"};

  std::filesystem::path ContentDir() const override { return copy / "content"; }
  std::string Setting() const override { return "coast"; }

  void SetUp() override {
    std::filesystem::copy(flowtest::kContent, copy / "content", std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(copy / "content/settings/coast");
    std::ofstream(copy / "content/settings/coast/ParTimes.json") << kParFile;
    GameSceneTest::SetUp();
    flow->_GameName = GameName::QuadCoast;
  }

  void Frames(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += flowtest::kFrame) scene.RunFrame(flowtest::kFrame);
  }

  // A finish of `level` in `seconds`, then a frame for the screen to settle.
  void FinishIn(int level, float seconds) {
    flow->_LevelNumber = level;
    flow->_LevelTimer = seconds;
    flow->Finished();
    scene.RunFrame(flowtest::kFrame);
  }

  // The medal a disc shows: by its tint while it is shown, None while hidden.
  static Medal DiscMedal(const engine::GameObject* disc) {
    if (!disc || !disc->ActiveInHierarchy()) return Medal::None;
    const engine::Color c = disc->GetComponent<engine::Image>()->color;
    for (Medal m : {Medal::Gold, Medal::Silver, Medal::Bronze}) {
      const engine::Color t = game::MedalColour(m);
      if (c.r == t.r && c.g == t.g && c.b == t.b && c.a == t.a) return m;
    }
    ADD_FAILURE() << "a disc shown in no medal's colour";
    return Medal::None;
  }
  Medal FinishDisc() const { return DiscMedal(scene.Find("Canvas/WinScreen/Medal")); }
  Medal ButtonDisc(int level) const {
    return DiscMedal(scene.Find("Canvas/LevelSelect/LevelList/Viewport/LevelButtons/LevelButton" +
                                std::to_string(level) + "/Medal"));
  }
};

TEST_F(MedalsTest, TheFinishScreenShowsTheMedalOfTheRunJustRiddenAndKeepsItsText) {
  struct Case {
    float seconds;
    Medal medal;
  };
  const Case cases[] = {{40.f, Medal::Gold},      {40.001f, Medal::Silver}, {46.f, Medal::Silver},
                        {46.001f, Medal::Bronze}, {56.f, Medal::Bronze},    {56.001f, Medal::None},
                        {39.5f, Medal::Gold}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    flow->_TimeLabel->SetText(game::TimeReadout(c.seconds));
    FinishIn(1, c.seconds);
    EXPECT_EQ(FinishDisc(), c.medal);
    EXPECT_EQ(flow->_WinLabel->GetText().rfind("YOUR TIME: " + game::TimeReadout(c.seconds), 0), 0u)
        << flow->_WinLabel->GetText();
    flow->_WinScreen->SetActive(false);
  }

  // Level 2 has no par; neither has a motorbike on it.
  FinishIn(2, 1.f);
  EXPECT_EQ(FinishDisc(), Medal::None);
  flow->_GameName = GameName::BikeCoast;
  FinishIn(1, 50.f);
  EXPECT_EQ(FinishDisc(), Medal::Gold) << "the motorbike's own par of 50 s";
  flow->_WinScreen->SetActive(false);

  // Another course ridden in level 1's place (the ride command's named course) has no par.
  flow->rideCourse = "TestHazards";
  FinishIn(1, 50.f);
  EXPECT_EQ(FinishDisc(), Medal::None);
}

TEST_F(MedalsTest, EachLevelButtonShowsTheMedalOfItsStoredBestTime) {
  store->WriteInt(game::ProgressKeys::kLevelMax, 3);
  store->WriteFloat(game::ProgressKeys::Best(1), 45.f);  // silver against 40 s
  store->WriteFloat(game::ProgressKeys::Best(2), 1.f);   // no par for level 2
  store->WriteFloat(game::ProgressKeys::Best(5), 1.f);   // locked: no medal whatever its time
  flow->LoadLevelSelect();
  Frames(0.25);
  EXPECT_EQ(ButtonDisc(1), Medal::Silver);
  EXPECT_EQ(ButtonDisc(2), Medal::None);
  EXPECT_EQ(ButtonDisc(3), Medal::None) << "no best time yet";
  EXPECT_EQ(ButtonDisc(5), Medal::None);
  const engine::GameObject* label = scene.Find("Canvas/LevelSelect/LevelList/Viewport/LevelButtons/LevelButton1/Label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetComponent<engine::TextLabel>()->GetText(), "Level 1 - 00:45:00");

  // A new best on the bronze edge, then back: the rebuilt button follows the store.
  store->WriteFloat(game::ProgressKeys::Best(1), 56.f);
  flow->LoadLevelSelect();
  Frames(0.25);
  EXPECT_EQ(ButtonDisc(1), Medal::Bronze);
}

TEST_F(MedalsTest, WithoutAParFileNoCourseHasAPar) {
  EXPECT_EQ(game::FindParTime(*resources, GameName::QuadCoast, 1), 40.f);
  std::filesystem::remove(copy / "content/settings/coast/ParTimes.json");
  engine::ResourceStore bare({copy / "content/settings/coast", copy / "content/levels"});
  EXPECT_EQ(game::FindParTime(bare, GameName::QuadCoast, 1), std::nullopt);
  EXPECT_TRUE(bare.Errors().empty()) << "a missing par file is no content fault";
}

TEST_F(MedalsTest, TheContentCheckNamesParFilesThatCannotServe) {
  std::ostringstream good;
  EXPECT_EQ(game::CheckParTimes(ContentDir(), good), 0) << good.str();
  std::ofstream(copy / "content/settings/coast/ParTimes.json") << R"({"template": {"name": "ParTimes",
    "components": [{"type": "ParTimes", "fields": {"motorbike": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11], "quad": [40, -2]}}]}})";
  std::filesystem::create_directories(copy / "content/settings/hills");
  std::ofstream(copy / "content/settings/hills/ParTimes.json") << R"({"template": {"name": "ParTimes"}})";
  std::ostringstream bad;
  EXPECT_EQ(game::CheckParTimes(ContentDir(), bad), 3) << bad.str();
  EXPECT_NE(bad.str().find("settings/coast/ParTimes.json: motorbike has 11 pars"), std::string::npos) << bad.str();
  EXPECT_NE(bad.str().find("settings/coast/ParTimes.json: quad par of Level2 is negative"), std::string::npos);
  EXPECT_NE(bad.str().find("settings/hills/ParTimes.json: the template \"ParTimes\" has no ParTimes component"),
            std::string::npos);
}

}  // namespace
