/*
 * Forwards the flow's advert requests to the scene's AdsManager, looked up again on each call, and
 * picks the other editions' titles out of the controller's list.
 */
#include "game/flow/FlowAdverts.h"

#include "game/ads/AdsManager.h"
#include "game/flow/MenuManager.h"

namespace game {

bool FlowAdverts::RewardAdReady() const {
  const AdsManager* ads = AdsManager::In(m_flow.GetScene());
  return ads && ads->GetRewardAdReady();
}

void FlowAdverts::ShowInterstitial() {
  if (AdsManager* ads = AdsManager::In(m_flow.GetScene())) ads->ShowInterstitial();
}

void FlowAdverts::WatchRewardAd() {
  if (AdsManager* ads = AdsManager::In(m_flow.GetScene())) ads->WatchRewardAdPressed();
}

std::vector<std::string> FlowAdverts::OtherEditionTitles() const {
  std::vector<std::string> titles;
  // Titles are matched by position, so an edition index outside the list leaves every title in.
  for (size_t i = 0; i < m_flow._SubTitles.size(); ++i)
    if (static_cast<int>(i) != m_flow.EditionIndex()) titles.push_back(m_flow._SubTitles[i]);
  return titles;
}

}  // namespace game
