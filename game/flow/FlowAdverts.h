#pragma once
// The flow's side of the adverts: what it asks of the ad manager (a rewarded video ready, an
// interstitial, the rewarded video shown) and what the ad manager reads of the edition. Nothing
// happens when the scene has no ad manager.

#include <string>
#include <vector>

namespace game {

class MenuManager;

class FlowAdverts {
public:
  explicit FlowAdverts(MenuManager& flow) : m_flow(flow) {}

  /// A rewarded video is ready (the crash screen then offers the skip).
  bool RewardAdReady() const;
  void ShowInterstitial();
  /// The skip button: the rewarded video; the ad manager moves on to the next level when it
  /// pays out.
  void WatchRewardAd();
  /// The edition titles without this edition's own, for the house interstitial.
  std::vector<std::string> OtherEditionTitles() const;

private:
  MenuManager& m_flow;
};

}  // namespace game
