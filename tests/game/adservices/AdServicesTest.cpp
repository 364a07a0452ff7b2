// The local advertising services: when adverts become ready under each availability setting,
// and the cards that show them, closed by a tap on their close button or run to the end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "game/adservices/AdServices.h"

namespace game {
namespace {
using namespace engine;  // the scene, input and interface types the cards are made of

using Mode = AdAvailability::Mode;

TEST(AdAvailability, ParsesTheThreeFormsAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool ok;
    Mode mode;
    double seconds;
  };
  const Case cases[] = {
      {"never", true, Mode::Never, 0},      {"ready", true, Mode::Ready, 0},       {"after:60", true, Mode::After, 60},
      {"after:0", true, Mode::After, 0},    {"after:2.5", true, Mode::After, 2.5}, {"", false, Mode::Never, 0},
      {"Ready", false, Mode::Never, 0},     {"after:", false, Mode::Never, 0},     {"after:-1", false, Mode::Never, 0},
      {"after:inf", false, Mode::Never, 0}, {"after:nan", false, Mode::Never, 0},  {"after:5s", false, Mode::Never, 0},
      {"after 5", false, Mode::Never, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto a = AdAvailability::Parse(c.text);
    ASSERT_EQ(a.has_value(), c.ok);
    if (!a) continue;
    EXPECT_EQ(a->mode, c.mode);
    EXPECT_EQ(a->seconds, c.seconds);
    EXPECT_EQ(AdAvailability::Parse(a->ToString())->seconds, c.seconds);
  }
}

class AdServicesTest : public ::testing::Test {
protected:
  static constexpr double kFrame = 0.05;

  AdServicesTest() {
    Log::SetStderr(false);
    scene.Input().SetScreenSize({1280.f, 720.f});
    scene.RunFrame(kFrame);  // a current scene with a clock
  }
  ~AdServicesTest() override {
    ads::SetAvailability({});
    HouseAds::RewardBasedVideoAd::Instance().Reset();
    VideoAds::Reset();
    Log::SetStderr(true);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.RunFrame(kFrame);
  }
  void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }
  // A tap on the card's close button: down this frame, up the next.
  void TapClose() {
    scene.Input().Queue({InputEvent::Type::PointerDown, Key::None, 0, ads::kCloseButtonCentre});
    Frames(1);
    scene.Input().Queue({InputEvent::Type::PointerUp, Key::None, 0, ads::kCloseButtonCentre});
    Frames(1);
  }
  bool CardShown() { return scene.Find(ads::kCardName) != nullptr; }

  Scene scene;
};

TEST_F(AdServicesTest, AdvertsAreReadyNeverAtOnceOrSecondsOfRealTimeAfterTheRequest) {
  {
    HouseAds::InterstitialAd never("house-interstitial/BikeHills");
    never.LoadAd({});
    Seconds(5);
    EXPECT_FALSE(never.IsLoaded());
  }
  ads::SetAvailability({Mode::Ready, 0});
  HouseAds::InterstitialAd now("house-interstitial/BikeHills");
  now.LoadAd({});
  EXPECT_TRUE(now.IsLoaded());
  HouseAds::InterstitialAd unnamed("");
  unnamed.LoadAd({});
  EXPECT_FALSE(unnamed.IsLoaded()) << "an empty identifier never loads";

  ads::SetAvailability({Mode::After, 2.0});
  Time::SetTimeScale(0.f);  // real time counts, also while the game stands still
  HouseAds::InterstitialAd later("house-interstitial/BikeHills");
  later.LoadAd({});
  Seconds(1.9);
  EXPECT_FALSE(later.IsLoaded());
  Seconds(0.15);
  EXPECT_TRUE(later.IsLoaded());
  later.Destroy();
  EXPECT_FALSE(later.IsLoaded());
  Time::SetTimeScale(1.f);
}

TEST_F(AdServicesTest, InterstitialCardStaysUntilClosedAndReportsTheCloseOnce) {
  ads::SetAvailability({Mode::Ready, 0});
  HouseAds::SetHouseAdverts({"Bike Hills", "Quad Snow"});
  HouseAds::InterstitialAd ad("house-interstitial/QuadCoast");
  int closed = 0;
  ad.OnAdClosed.Add([&] { ++closed; });
  ad.LoadAd({});
  ad.Show();
  EXPECT_TRUE(CardShown());
  EXPECT_FALSE(ad.IsLoaded()) << "shown once per load";
  Seconds(30);
  EXPECT_TRUE(ad.IsShowing());
  EXPECT_EQ(closed, 0);
  TapClose();
  EXPECT_EQ(closed, 1);
  Frames(1);
  EXPECT_FALSE(CardShown());
  TapClose();  // nothing there any more
  EXPECT_EQ(closed, 1);
}

TEST_F(AdServicesTest, RewardedVideoPaysOutWhenItCompletesAndOnlyClosesWhenClosedEarly) {
  ads::SetAvailability({Mode::Ready, 0});
  HouseAds::RewardBasedVideoAd& video = HouseAds::RewardBasedVideoAd::Instance();
  std::vector<std::string> events;
  const int rewarded = video.OnAdRewarded.Add([&] { events.push_back("rewarded"); });
  const int closed = video.OnAdClosed.Add([&] { events.push_back("closed"); });
  video.LoadAd({}, "house-reward/QuadCoast");
  ASSERT_TRUE(video.IsLoaded());
  video.Show();
  EXPECT_FALSE(video.IsLoaded());
  Seconds(ads::kVideoSeconds - 0.5);
  EXPECT_TRUE(events.empty());
  Seconds(1.0);
  EXPECT_EQ(events, (std::vector<std::string>{"rewarded", "closed"}));

  events.clear();
  video.LoadAd({}, "house-reward/QuadCoast");
  video.Show();
  Seconds(2);
  TapClose();
  EXPECT_EQ(events, (std::vector<std::string>{"closed"}));
  Seconds(ads::kVideoSeconds);
  EXPECT_EQ(events.size(), 1u);
  video.OnAdRewarded.Remove(rewarded);
  video.OnAdClosed.Remove(closed);
}

TEST_F(AdServicesTest, PlacementVideosFinishSkipOrFailAndLoadAgainAfterEachShow) {
  ads::SetAvailability({Mode::After, 3.0});
  EXPECT_FALSE(VideoAds::IsReady("rewardedVideoZone")) << "not initialised";
  VideoAds::Initialize("video/QuadCoast");
  Seconds(1);
  std::vector<VideoAds::ShowResult> results;
  const VideoAds::ShowOptions options{[&](VideoAds::ShowResult r) { results.push_back(r); }};
  VideoAds::Show("rewardedVideoZone", options);
  EXPECT_EQ(results, (std::vector{VideoAds::ShowResult::Failed}));
  Seconds(2.1);  // 3 s after the initialise
  ASSERT_TRUE(VideoAds::IsReady("rewardedVideoZone"));
  VideoAds::Show("rewardedVideoZone", options);
  EXPECT_FALSE(VideoAds::IsReady("rewardedVideoZone"));
  Seconds(ads::kVideoSeconds + 0.1);
  EXPECT_EQ(results.back(), VideoAds::ShowResult::Finished);
  EXPECT_FALSE(VideoAds::IsReady("rewardedVideoZone"));
  Seconds(3.1);  // the next one loads from the end of the show
  ASSERT_TRUE(VideoAds::IsReady("rewardedVideoZone"));
  VideoAds::Show("rewardedVideoZone", options);
  Seconds(1);
  TapClose();
  EXPECT_EQ(results.back(), VideoAds::ShowResult::Skipped);
  EXPECT_EQ(results.size(), 3u);
}

}  // namespace
}  // namespace game
