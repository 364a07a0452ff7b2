// The local advertising services: when adverts become ready under each availability setting,
// and the cards that show them, closed by a tap on their close button or run to the end.

#include <gtest/gtest.h>

#include <memory>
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

// A rewarded video stays on offer for half a minute once ready; one not shown by then is
// withdrawn, and each withdrawal in a row waits twice as long for the next; one shown starts the
// waits over.
TEST_F(AdServicesTest, AVideoNotTakenInTimeIsWithdrawnAndTheNextWaitsLonger) {
  ads::SetAvailability({Mode::After, 10.0});
  HouseAds::RewardBasedVideoAd& house = HouseAds::RewardBasedVideoAd::Instance();
  house.LoadAd({}, "house-video/QuadCoast");
  VideoAds::Initialize("video/QuadCoast");
  const auto both = [&] { return house.IsLoaded() && VideoAds::IsReady("rewardedVideoZone"); };
  const auto neither = [&] { return !house.IsLoaded() && !VideoAds::IsReady("rewardedVideoZone"); };
  struct Step {
    double seconds;  ///< run this long, then ask
    bool ready;
    const char* why;
  };
  const Step steps[] = {
      {9.5, false, "10 s after the request"},
      {1.0, true, "ready, on offer for 30 s"},
      {28.0, true, "still on offer"},
      {2.0, false, "not taken: withdrawn"},
      {18.0, false, "the next comes 20 s after the offer ended"},
      {2.0, true, "the second offer"},
      {31.0, false, "withdrawn again"},
      {38.0, false, "now 40 s"},
      {2.0, true, "the third offer"},
  };
  for (const Step& step : steps) {
    Seconds(step.seconds);
    SCOPED_TRACE(step.why);
    EXPECT_TRUE(step.ready ? both() : neither()) << "at " << Time::UnscaledTime() << " s";
  }
  house.Show();
  Seconds(ads::kVideoSeconds + 0.5);
  house.LoadAd({}, "house-video/QuadCoast");
  Seconds(10.5);
  EXPECT_TRUE(house.IsLoaded()) << "a video shown starts the waits over: 10 s again";

  // At once (--ads ready) a video withdrawn is there again at once: every question finds one.
  ads::SetAvailability({Mode::Ready, 0.0});
  house.Reset();
  house.LoadAd({}, "house-video/QuadCoast");
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(house.IsLoaded());
    Seconds(ads::kOfferSeconds * 0.7);
  }
}

TEST_F(AdServicesTest, InterstitialsAfterSecondsShowAtMostOncePerTwoMinutes) {
  ads::SetAvailability({Mode::After, 1.0});
  HouseAds::SetHouseAdverts({"Ridgerun Snow"});
  int shown = 0;
  // Every 20 s, as the crash screen does: show the loaded one, else request a new one.
  std::unique_ptr<HouseAds::InterstitialAd> ad;
  for (int crash = 0; crash < 18; ++crash) {  // six minutes
    if (ad && ad->IsLoaded()) {
      ad->Show();
      ++shown;
      TapClose();
      ad.reset();
    } else if (!ad) {
      ad = std::make_unique<HouseAds::InterstitialAd>("house-interstitial/QuadCoast");
      ad->LoadAd({});
    }
    Seconds(20.0);
  }
  EXPECT_EQ(shown, 3) << "at 20 s, then 140 s and 260 s; never closer than two minutes";
}

}  // namespace
}  // namespace game
