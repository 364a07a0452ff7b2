#pragma once
// The ad manager: the game's one front to the two advertising services. Before its first frame
// it takes this edition's identifiers from the flow controller, initialises the second service
// and requests a banner (loaded, hidden), an interstitial and the first service's rewarded
// video. The flow asks it for an interstitial at each crash screen, whether a rewarded video is
// ready (the skip-level button), and to show one (the second service first). A paid-out video of
// either service moves the game on by exactly one level (LoadNextLevel(true)); a closed or
// skipped one changes no level. The master volume is muted only for a first-service rewarded
// video and set back to 1 afterwards only while the sound setting is on.
//
// Log lines: "HandleRewardBasedVideoRewarded", "HandleRewardOnAdClosed", and one per result of
// the second service.

#include <memory>
#include <string>

#include "engine/scene/Behaviour.h"
#include "game/adservices/AdServices.h"

namespace game {

class AdsManager : public engine::Behaviour {
  RIDGERUN_COMPONENT(AdsManager, engine::Behaviour)

public:
  /// The placement of the second service's rewarded videos.
  static constexpr const char* kRewardedZone = "rewardedVideoZone";

  /// The one ad manager: set when it is created; absent once it is destroyed.
  static engine::Ref<AdsManager> Instance;
  /// The ad manager of `scene`, or nullptr (each scene has its own).
  static AdsManager* In(const engine::Scene* scene);

  std::unique_ptr<game::HouseAds::BannerView> bannerView;
  std::unique_ptr<game::HouseAds::InterstitialAd> interstitial;
  game::HouseAds::RewardBasedVideoAd* rewardBasedVideo = nullptr;
  std::string BannerAdId;
  std::string InterstitialAdId;
  std::string RewardAdId;

  AdsManager() = default;

  /// Shows the interstitial if one is loaded, else requests a new one (nothing shown).
  void ShowInterstitial();
  /// Either service has a rewarded video ready.
  bool GetRewardAdReady() const;
  /// Shows a rewarded video: the second service if ready, else the first (muting the sound).
  void WatchRewardAdPressed();
  void ShowBanner(bool state);
  /// The second service is ready in "rewardedVideoZone".
  bool IsRewardAdReady() const;
  /// Shows a second-service video in `zone` ("rewardedVideoZone" when empty), if ready.
  void ShowAd(std::string zone);  // NOLINT(performance-unnecessary-value-param): a button operation

  static void Reflect(engine::TypeBuilder<AdsManager>& t);

protected:
  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  void RequestBanner();
  void RequestInterstitial();
  void RequestRewardBasedVideo();
  void HandleInterstitialClosed();
  void HandleRewardBasedVideoRewarded();
  void HandleRewardOnAdClosed();
  void HandleShowResult(game::VideoAds::ShowResult result);
  void DetachRewardHandlers();

  bool m_rewardHandlersAttached = false;
  int m_rewardedHandler = 0;
  int m_closedHandler = 0;
};

}  // namespace game
