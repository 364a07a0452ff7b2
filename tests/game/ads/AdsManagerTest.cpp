// The ad manager between the flow controller and the two local advertising services: what it
// requests at start, interstitials, which service a rewarded video comes from, the master volume,
// and that every paid-out video moves the game on by exactly one level.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "game/ads/AdsManager.h"
#include "game/adservices/AdServices.h"
#include "game/flow/MenuManager.h"
#include "game/flow/ProgressKeys.h"

namespace {

using game::AdAvailability;
using game::AdsManager;
using Mode = AdAvailability::Mode;

// Twenty frames make one second of scene time, so the helpers below count time in steps of 0.05 s.
constexpr double kFrame = 0.05;

// Each test calls Build once, then drives the scene frame by frame. The availability, both video
// services, the listener volume and the log's stderr switch are shared by the whole process, so
// the destructor has to put them back for the next test.
class AdsManagerTest : public ::testing::Test {
protected:
  AdsManagerTest() {
    engine::Log::SetStderr(false);
    engine::AudioDevice::OpenSilent();
    engine::AudioListener::SetVolume(1.f);
    scene.Input().SetScreenSize({1280.f, 720.f});
  }
  // This body runs before the members are destroyed, so the services are reset while the scene
  // still exists.
  ~AdsManagerTest() override {
    game::ads::SetAvailability({});
    game::HouseAds::RewardBasedVideoAd::Instance().Reset();
    game::VideoAds::Reset();
    engine::AudioListener::SetVolume(1.f);
    engine::AudioDevice::Close();
    engine::Log::SetStderr(true);
  }

  // The flow controller at level 3 of the QuadCoast edition (index 3) and the ad manager, under
  // `availability`; `videoId` is that edition's game identifier of the second service.
  void Build(AdAvailability availability, const std::string& videoId = "video/QuadCoast") {
    // The availability comes first because the ad manager makes its requests as it starts, and
    // with Ready those must already count as loaded.
    game::ads::SetAvailability(availability);
    engine::GameObject& flowObject = scene.CreateObject("GameFlow");
    flow = &flowObject.AddComponent<game::MenuManager>();
    flow->_LevelNumber = 3;
    flow->_GameName = game::GameName::QuadCoast;
    // Only the entry at index 3 carries a real-looking identifier; a manager that picked another
    // index would get "b0" to "b2" and fail the identifier checks.
    flow->_BannerAdIds = {"b0", "b1", "b2", "house-banner/QuadCoast"};
    flow->_InterstitialAdIds = {"i0", "i1", "i2", "house-interstitial/QuadCoast"};
    flow->_RewardAdIds = {"r0", "r1", "r2", "house-reward/QuadCoast"};
    flow->_VideoAdIds = {"v0", "v1", "v2", videoId};
    flow->_SubTitles = {"Bike Hills", "Quad Hills", "Bike Coast", "Quad Coast"};
    ads = &scene.CreateObject("AdsManager").AddComponent<AdsManager>();
    Frames(1);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.RunFrame(kFrame);
  }
  // Adding 0.5 rounds to the nearest frame, so a quotient a hair under a whole number does not
  // lose one: 1 s gives 20.5, cut to 20 frames.
  void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }
  // Press and release go into separate frames, so a tap costs two frames, 0.1 s of scene time.
  void TapClose() {
    scene.Input().Queue({engine::InputEvent::Type::PointerDown, engine::Key::None, 0, game::ads::kCloseButtonCentre});
    Frames(1);
    scene.Input().Queue({engine::InputEvent::Type::PointerUp, engine::Key::None, 0, game::ads::kCloseButtonCentre});
    Frames(1);
  }
  bool CardShown() const { return scene.Find(game::ads::kCardName) != nullptr; }
  // Runs a rewarded video to its end.
  void WatchToTheEnd() {
    // A failed ASSERT here leaves only this helper, not the calling test, which goes on to its own
    // checks.
    ads->WatchRewardAdPressed();
    ASSERT_TRUE(CardShown());
    Seconds(game::ads::kVideoSeconds + 0.1);
    ASSERT_FALSE(CardShown());
  }
  int LevelMax() const { return store->ReadInt(game::ProgressKeys::kLevelMax); }

  // Declared before the scene, so it is destroyed after it and outlives the components.
  std::unique_ptr<engine::Store> store = engine::Store::OpenInMemory();
  engine::Scene scene;
  game::MenuManager* flow = nullptr;
  AdsManager* ads = nullptr;
};

TEST_F(AdsManagerTest, StartTakesTheEditionsIdentifiersAndKeepsTheBannerHidden) {
  Build({Mode::Ready, 0});
  EXPECT_EQ(AdsManager::Instance.Get(), ads);
  EXPECT_EQ(ads->BannerAdId, "house-banner/QuadCoast");
  EXPECT_EQ(ads->InterstitialAdId, "house-interstitial/QuadCoast");
  EXPECT_EQ(ads->RewardAdId, "house-reward/QuadCoast");
  // The adverts are the subtitles without the running edition's own, "Quad Coast".
  EXPECT_EQ(game::HouseAds::HouseAdverts(), (std::vector<std::string>{"Bike Hills", "Quad Hills", "Bike Coast"}));
  ASSERT_TRUE(ads->bannerView);
  EXPECT_TRUE(ads->bannerView->IsLoaded());
  EXPECT_FALSE(ads->bannerView->IsShown());
  ads->ShowBanner(true);
  EXPECT_TRUE(ads->bannerView->IsShown());
  ads->ShowBanner(false);
  EXPECT_FALSE(ads->bannerView->IsShown());
}

TEST_F(AdsManagerTest, AClosedInterstitialIsReplacedOnTheNextCallAndShownOnTheOneAfter) {
  Build({Mode::Ready, 0});
  ads->ShowInterstitial();
  EXPECT_TRUE(CardShown());
  // Set to half only once the card is up, so the 1 read after the tap shows that closing restores
  // the volume.
  engine::AudioListener::SetVolume(0.5f);
  TapClose();
  EXPECT_EQ(engine::AudioListener::Volume(), 1.f);
  Frames(1);
  ads->ShowInterstitial();  // the closed one was destroyed: a new request, nothing shown
  // The frame gives a card that came up late the chance to appear before the check.
  Frames(1);
  EXPECT_FALSE(CardShown());
  ads->ShowInterstitial();
  EXPECT_TRUE(CardShown());
}

TEST_F(AdsManagerTest, NothingReadyMeansNoSkipOfferAndWatchingDoesNothing) {
  Build({});
  EXPECT_FALSE(ads->GetRewardAdReady());
  ads->WatchRewardAdPressed();
  ads->ShowInterstitial();
  EXPECT_FALSE(CardShown());
  EXPECT_EQ(flow->_LevelNumber, 3);
}

// GetRewardAdReady accepts either service, while IsRewardAdReady asks the second alone. Three
// rounds also prove that a new video is ready after each payout, taking the level from 3 to 4, 5
// and 6.
TEST_F(AdsManagerTest, WithBothReadyTheSecondServicePaysOutOneLevelWithoutTouchingTheVolume) {
  Build({Mode::Ready, 0});
  EXPECT_TRUE(ads->IsRewardAdReady());
  EXPECT_TRUE(ads->GetRewardAdReady());
  for (int video = 1; video <= 3; ++video) {
    SCOPED_TRACE(video);
    // A fresh capture for each round, so lines logged by an earlier video cannot satisfy the
    // checks.
    engine::LogCapture log;
    // 0.7 differs from both the muted 0 and the full 1, so leaving the volume alone and setting it
    // back can be told apart.
    engine::AudioListener::SetVolume(0.7f);
    ads->WatchRewardAdPressed();
    ASSERT_TRUE(CardShown());
    EXPECT_EQ(engine::AudioListener::Volume(), 0.7f) << "the second service's video leaves the volume alone";
    Seconds(game::ads::kVideoSeconds + 0.1);
    EXPECT_TRUE(log.Contains("[ads] Ad Finished. Rewarding player..."));
    EXPECT_TRUE(log.Contains("[ads] HandleRewardBasedVideoRewarded"));
    EXPECT_EQ(flow->_LevelNumber, 3 + video);
    EXPECT_EQ(LevelMax(), 3 + video);
    EXPECT_EQ(engine::AudioListener::Volume(), 1.f) << "the reward sets it back while the sound is on";
    Frames(1);
    EXPECT_FALSE(CardShown()) << "no interstitial after a paid-out video";
  }
}

TEST_F(AdsManagerTest, ASkippedVideoChangesNoLevelAndRequestsANewOne) {
  Build({Mode::Ready, 0});
  engine::LogCapture log;
  ads->WatchRewardAdPressed();
  Seconds(1);
  TapClose();
  EXPECT_TRUE(log.Contains("[ads] Ad skipped. Son, I am dissapointed in you"));
  EXPECT_TRUE(log.Contains("[ads] HandleRewardOnAdClosed"));
  EXPECT_EQ(flow->_LevelNumber, 3);
  // This is the first service's video, though the one skipped was the second's.
  EXPECT_TRUE(ads->rewardBasedVideo->IsLoaded());
}

// Five rounds in a row would expose a reward handler that runs more than once per video: the level
// must go 4, 5, 6, 7, 8.
TEST_F(AdsManagerTest, EveryPaidOutFirstServiceVideoMovesOnExactlyOneLevel) {
  Build({Mode::Ready, 0}, "");  // the second service has no game identifier: never ready
  EXPECT_FALSE(ads->IsRewardAdReady());
  ASSERT_TRUE(ads->GetRewardAdReady());
  engine::LogCapture log;
  for (int video = 1; video <= 5; ++video) {
    SCOPED_TRACE(video);
    ads->WatchRewardAdPressed();
    EXPECT_EQ(engine::AudioListener::Volume(), 0.f) << "muted for the video";
    Seconds(game::ads::kVideoSeconds + 0.1);
    EXPECT_EQ(flow->_LevelNumber, 3 + video);
    EXPECT_EQ(engine::AudioListener::Volume(), 1.f);
  }
  int rewards = 0;
  // The comparison adds 1 for each matching line; the capture spans all five videos, so the total
  // must equal the number watched.
  for (const engine::LogLine& line : log.Lines()) rewards += line.text == "[ads] HandleRewardBasedVideoRewarded";
  EXPECT_EQ(rewards, 5);
}

TEST_F(AdsManagerTest, WithTheSoundOffTheVolumeStaysMutedAfterAVideo) {
  Build({Mode::Ready, 0}, "");
  // The empty identifier forces the first service, which mutes for its video; with the sound off
  // the reward still raises the level to 4 but leaves the volume at 0.
  flow->_SoundOn = false;
  WatchToTheEnd();
  EXPECT_EQ(engine::AudioListener::Volume(), 0.f);
  EXPECT_EQ(flow->_LevelNumber, 4);
}

}  // namespace
