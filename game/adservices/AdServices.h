#pragma once
// Two local advertising services with the shape of the mobile advertising kits the game was made
// for, and no network: every advert is the game's own ("house" advert), drawn as a card over the
// current scene.
//
//   HouseAds (the first service): a banner strip at the bottom of the screen; interstitials, a
//   full-screen card naming the other games of the family that the player closes with the close
//   button; and one shared rewarded-video object whose card counts down and pays out (rewarded
//   event, then closed event) when the countdown completes, or reports only the close when the
//   player closes it early.
//   VideoAds (the second service): videos in named placements ("rewardedVideoZone"), shown with
//   a result callback that receives finished, skipped (closed early) or failed.
//
// When a requested advert becomes ready is chosen once for the whole program by SetAvailability
// (the --ads flag): never, at once, or a number of seconds of real time after each request
// (a load, an initialise, or the show that used the last video up). Identifiers are opaque texts
// from the edition data; an empty one never loads. Main thread only.
//
// Like a real network's fill, a rewarded video (of either service) stays on offer for
// kOfferSeconds once ready; one not shown by then is withdrawn and requested again, and each
// withdrawal in a row doubles the wait for the next (after:60: ready 60 s after the request for
// 30 s, again 120 s later, then 240 s later, ...); a video shown starts the waits over. At a
// window's after:60 a player who crashes every half minute or slower and never watches is
// offered a video on at most three crashes in the first ten minutes. In the same mode an
// interstitial is shown at most once per kInterstitialGapSeconds.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector.h"
#include "engine/scene/Object.h"

namespace engine {
class GameObject;
}

namespace game {

/// When the local services report an advert ready.
struct AdAvailability {
  enum class Mode { Never, Ready, After };
  Mode mode = Mode::Never;
  double seconds = 0.0;  ///< for After: real seconds from a request to the advert being ready

  /// "never", "ready" or "after:SECONDS" (SECONDS a finite number, 0 or more); nullopt otherwise.
  static std::optional<AdAvailability> Parse(std::string_view text);
  std::string ToString() const;
};

namespace ads {

/// Sets when adverts become ready; Never until set. Applies to requests made afterwards, and
/// starts the interstitials' spacing over.
void SetAvailability(AdAvailability availability);
AdAvailability Availability();

/// Length of a rewarded video's countdown, seconds of real time.
inline constexpr float kVideoSeconds = 5.f;
/// How long a rewarded video stays on offer once ready, seconds of real time.
inline constexpr double kOfferSeconds = 30.0;
/// With after:SECONDS, the least time between two interstitials shown, seconds of real time.
inline constexpr double kInterstitialGapSeconds = 120.0;
/// The close button of every card: its centre in pixels from the top-left corner of a
/// 1280 x 720 screen, and its size.
inline constexpr engine::Vector2 kCloseButtonCentre{1210.f, 70.f};
inline constexpr engine::Vector2 kCloseButtonSize{100.f, 100.f};
/// Names of the card objects made in the current scene.
inline constexpr const char* kCardName = "AdCard";
inline constexpr const char* kBannerName = "AdBanner";

/// A handler list: Add returns an id for Remove.
class AdEvent {
public:
  int Add(std::function<void()> handler);
  void Remove(int id);
  size_t Count() const { return m_handlers.size(); }
  void Raise();

private:
  std::vector<std::pair<int, std::function<void()>>> m_handlers;
  int m_next = 1;
};

/// The moment a requested advert is ready, from the availability and the request's time.
class Readiness {
public:
  /// A rewarded video's readiness: an offer not taken in time is withdrawn and requested again.
  static Readiness Offered();

  /// A request now (or at `time`, unscaled seconds); an unknown identifier never loads.
  void Request(bool identifierKnown);
  void RequestAt(bool identifierKnown, double time);
  /// The advert was shown: it is used up, and an offer's waits start over.
  void Consume();
  /// Whether it can be shown now. An offered video is withdrawn kOfferSeconds after it became
  /// ready unless shown, and ready again after the next wait.
  bool Ready() const;

private:
  bool m_requested = false;
  bool m_offered = false;  // withdrawn when not shown in time
  // Ready() moves these past the offers that have run out: a withdrawal is the service's own
  // doing, whoever asks and whenever.
  mutable double m_readyAt = 0.0;
  mutable int m_withdrawals = 0;  // in a row, since the last one shown
};

}  // namespace ads

/// The first advertising service.
namespace HouseAds {

/// A plain advert request: no targeting, no test devices.
struct AdRequest {};

enum class BannerPosition { Bottom };

/// The titles the interstitial card advertises (the family's other games); set by the game.
void SetHouseAdverts(std::vector<std::string> titles);
const std::vector<std::string>& HouseAdverts();

class BannerView {
public:
  /// A banner for `unitId`, full screen width at the given position.
  BannerView(std::string unitId, BannerPosition position);
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  void LoadAd(const AdRequest& request);
  bool IsLoaded() const;
  /// Shows the strip (once loaded) or hides it.
  void Show();
  void Hide();
  void Destroy();
  bool IsShown() const;

private:
  void Sync();
  std::string m_unitId;
  ads::Readiness m_ready;
  bool m_wantShown = true;
  bool m_destroyed = false;
  engine::Ref<engine::GameObject> m_strip;
};

class InterstitialAd {
public:
  explicit InterstitialAd(std::string unitId);
  ~InterstitialAd();
  InterstitialAd(const InterstitialAd&) = delete;
  InterstitialAd& operator=(const InterstitialAd&) = delete;

  void LoadAd(const AdRequest& request);
  /// True only while it can be shown now; false after it was shown or destroyed.
  bool IsLoaded() const;
  /// Puts the card up; the closed event follows when the player closes it.
  void Show();
  void Destroy();
  bool IsShowing() const;

  ads::AdEvent OnAdClosed;

private:
  std::string m_unitId;
  ads::Readiness m_ready;
  bool m_destroyed = false;
  engine::Ref<engine::GameObject> m_card;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

/// The service's one rewarded-video object.
class RewardBasedVideoAd {
public:
  static RewardBasedVideoAd& Instance();

  void LoadAd(const AdRequest& request, const std::string& unitId);
  bool IsLoaded() const;
  /// Puts the countdown card up: completed, the rewarded event then the closed event; closed
  /// early, the closed event only.
  void Show();
  bool IsShowing() const;

  ads::AdEvent OnAdRewarded;
  ads::AdEvent OnAdClosed;

  /// Forgets the loaded video and the card (handlers stay); for a fresh start in tests.
  void Reset();

private:
  RewardBasedVideoAd() = default;
  ads::Readiness m_ready = ads::Readiness::Offered();
  engine::Ref<engine::GameObject> m_card;
};

}  // namespace HouseAds

/// The second advertising service: videos in named placements.
namespace VideoAds {

enum class ShowResult { Failed, Skipped, Finished };

struct ShowOptions {
  std::function<void(ShowResult)> resultCallback;
};

/// Starts the service for a game identifier; placements are requested from then on.
void Initialize(std::string gameId);
bool IsInitialized();
/// True when a video can be shown in `placement` now.
bool IsReady(std::string_view placement);
/// Shows a video in `placement`: the callback gets Finished when its countdown completes,
/// Skipped when the player closes it early, Failed at once when none is ready.
void Show(std::string_view placement, ShowOptions options);
bool IsShowing();
/// Back to not initialised; for a fresh start in tests.
void Reset();

}  // namespace VideoAds

}  // namespace game
