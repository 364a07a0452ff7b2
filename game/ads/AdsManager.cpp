/*
 * Loads a banner, an interstitial and a rewarded video at start, shows them on request, and moves
 * the game on when a video pays out. Identifiers come from the scene's ads host, picked by
 * edition. Rewarded views have two sources: the video service is tried first and the shared
 * rewarded object is the fallback. Both end in the same reward and close handlers, which restore
 * the sound and request the next video. Callbacks hold a Ref to the manager and do nothing once it
 * no longer resolves.
 */
#include "game/ads/AdsManager.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "game/ads/AdsHost.h"

namespace game {

RIDGERUN_DEFINE_COMPONENT(AdsManager)

engine::Ref<AdsManager> AdsManager::Instance;

namespace {

// The edition's entry of a per-edition array; empty (an advert that never loads), with one log
// line naming the array, when the content has no entry for it.
std::string EditionEntry(const std::vector<std::string>& ids, int edition, const char* field) {
  // With three ids, edition 2 gives the last one; 3 or -1 falls through to the warning and an
  // empty id.
  if (edition >= 0 && static_cast<size_t>(edition) < ids.size()) return ids[static_cast<size_t>(edition)];
  engine::Log::Warning("ads", std::string("the flow controller's ") + field + " has no entry for edition " +
                                  std::to_string(edition) + "; add one per edition to show that advert");
  return {};
}

void RestoreVolume(const engine::Scene* scene) {
  // With the sound setting off, or no host to ask, the volume stays as it is, so a closing advert
  // does not unmute a muted game.
  if (const AdsHost* host = AdsHost::Current(scene); host && host->SoundOn()) engine::AudioListener::SetVolume(1.f);
}

}  // namespace

void AdsManager::Reflect(engine::TypeBuilder<AdsManager>& t) {
  t.Operation("ShowInterstitial", &AdsManager::ShowInterstitial);
  t.Operation("WatchRewardAdPressed", &AdsManager::WatchRewardAdPressed);
  t.Operation("ShowBanner", &AdsManager::ShowBanner);
  t.Operation("ShowAd", &AdsManager::ShowAd);
}

AdsManager* AdsManager::In(const engine::Scene* scene) { return engine::FindService<AdsManager>(scene); }

void AdsManager::Awake() {
  // The last manager to wake takes the static Instance, whatever its scene; In() looks one up by
  // scene.
  Instance = this;
  if (engine::Scene* scene = GetScene()) scene->Services().Publish<AdsManager>(*this, *this);
}

void AdsManager::Start() {
  std::string videoId;
  // The identifiers must be set before the requests below read them. Without a host videoId stays
  // empty, and the requests are still made.
  if (const AdsHost* host = AdsHost::Current(GetScene())) {
    const int e = host->EditionIndex();
    BannerAdId = EditionEntry(host->BannerAdIds(), e, "_BannerAdIds");
    InterstitialAdId = EditionEntry(host->InterstitialAdIds(), e, "_InterstitialAdIds");
    RewardAdId = EditionEntry(host->RewardAdIds(), e, "_RewardAdIds");
    videoId = EditionEntry(host->VideoAdIds(), e, "_VideoAdIds");
    game::HouseAds::SetHouseAdverts(host->OtherEditionTitles());
  }
  game::VideoAds::Initialize(videoId);
  RequestBanner();
  RequestInterstitial();
  RequestRewardBasedVideo();
}

void AdsManager::OnDisable() {
  if (bannerView) bannerView->Destroy();
}

void AdsManager::OnDestroy() {
  if (bannerView) bannerView->Destroy();
  DetachRewardHandlers();
}

// ---- requests ----

void AdsManager::RequestBanner() {
  bannerView = std::make_unique<game::HouseAds::BannerView>(BannerAdId, game::HouseAds::BannerPosition::Bottom);
  bannerView->LoadAd(game::HouseAds::AdRequest{});
  bannerView->Hide();
}

void AdsManager::RequestInterstitial() {
  // Each request makes a new object, so the close handler is attached every time, unlike the
  // rewarded video's.
  interstitial = std::make_unique<game::HouseAds::InterstitialAd>(InterstitialAdId);
  interstitial->LoadAd(game::HouseAds::AdRequest{});
  engine::Ref<AdsManager> self = this;
  interstitial->OnAdClosed.Add([self] {
    if (AdsManager* m = self.Get()) m->HandleInterstitialClosed();
  });
}

void AdsManager::RequestRewardBasedVideo() {
  rewardBasedVideo = &game::HouseAds::RewardBasedVideoAd::Instance();
  rewardBasedVideo->LoadAd(game::HouseAds::AdRequest{}, RewardAdId);
  // The object is shared and the same at every request: the handlers go on once.
  if (m_rewardHandlersAttached) return;
  m_rewardHandlersAttached = true;
  engine::Ref<AdsManager> self = this;
  // The returned handles are kept so that DetachRewardHandlers removes just this manager's
  // handlers from the shared object.
  m_rewardedHandler = rewardBasedVideo->OnAdRewarded.Add([self] {
    if (AdsManager* m = self.Get()) m->HandleRewardBasedVideoRewarded();
  });
  m_closedHandler = rewardBasedVideo->OnAdClosed.Add([self] {
    if (AdsManager* m = self.Get()) m->HandleRewardOnAdClosed();
  });
}

void AdsManager::DetachRewardHandlers() {
  if (!m_rewardHandlersAttached || !rewardBasedVideo) return;
  rewardBasedVideo->OnAdRewarded.Remove(m_rewardedHandler);
  rewardBasedVideo->OnAdClosed.Remove(m_closedHandler);
  // Clearing the flag makes a second detach do nothing and lets a later request attach again.
  m_rewardHandlersAttached = false;
}

// ---- operations ----

void AdsManager::ShowBanner(bool state) {
  if (!bannerView) return;
  if (state)
    bannerView->Show();
  else
    bannerView->Hide();
}

void AdsManager::ShowInterstitial() {
  // When nothing is loaded, this call only starts a new request; showing takes another call.
  if (interstitial && interstitial->IsLoaded()) {
    interstitial->Show();
    return;
  }
  RequestInterstitial();
}

bool AdsManager::IsRewardAdReady() const { return game::VideoAds::IsReady(kRewardedZone); }

bool AdsManager::GetRewardAdReady() const {
  // Checks the same two sources as WatchRewardAdPressed, in the same order, so the two must change
  // together.
  if (IsRewardAdReady()) return true;
  return rewardBasedVideo && rewardBasedVideo->IsLoaded();
}

void AdsManager::WatchRewardAdPressed() {
  if (IsRewardAdReady()) {
    ShowAd("");
  } else if (rewardBasedVideo && rewardBasedVideo->IsLoaded()) {
    // Muted for the shared video only; the reward or close handler brings the volume back through
    // RestoreVolume.
    engine::AudioListener::SetVolume(0.f);
    rewardBasedVideo->Show();
  }
}

void AdsManager::ShowAd(std::string zone) {  // NOLINT(performance-unnecessary-value-param)
  const std::string placement = zone.empty() ? kRewardedZone : zone;
  game::VideoAds::ShowOptions options;
  engine::Ref<AdsManager> self = this;
  options.resultCallback = [self](game::VideoAds::ShowResult result) {
    if (AdsManager* m = self.Get()) m->HandleShowResult(result);
  };
  // A placement that is not ready is dropped: nothing plays and the result callback is not called.
  if (game::VideoAds::IsReady(placement)) game::VideoAds::Show(placement, std::move(options));
}

// ---- handlers ----

void AdsManager::HandleInterstitialClosed() {
  RestoreVolume(GetScene());
  if (interstitial) interstitial->Destroy();
}

void AdsManager::HandleShowResult(game::VideoAds::ShowResult result) {
  switch (result) {
    case game::VideoAds::ShowResult::Failed:
      engine::Log::Info("ads", "I swear this has never happened to me before");
      break;
    case game::VideoAds::ShowResult::Skipped:
      engine::Log::Info("ads", "Ad skipped. Son, I am dissapointed in you");
      // A skipped video takes the close path, so the level does not advance but the next video is
      // requested.
      HandleRewardOnAdClosed();
      break;
    case game::VideoAds::ShowResult::Finished:
      engine::Log::Info("ads", "Ad Finished. Rewarding player...");
      HandleRewardBasedVideoRewarded();
      break;
  }
}

void AdsManager::HandleRewardBasedVideoRewarded() {
  engine::Log::Info("ads", "HandleRewardBasedVideoRewarded");
  if (AdsHost* host = AdsHost::Current(GetScene())) host->LoadNextLevel(true);
  RestoreVolume(GetScene());
  RequestRewardBasedVideo();
}

void AdsManager::HandleRewardOnAdClosed() {
  engine::Log::Info("ads", "HandleRewardOnAdClosed");
  RestoreVolume(GetScene());
  RequestRewardBasedVideo();
}

}  // namespace game
