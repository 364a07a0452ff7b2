/*
 * Draws house adverts over the running game and decides when each may be shown. A load or an
 * initialise requests an advert through its Readiness, which compares the clock with the global
 * availability. Showing an interstitial or a video consumes that readiness and opens an AdCard in
 * the current scene; the card reports one result through the callback given to Open, and the
 * service clears its card reference before telling the game. The banner is a plain strip without a
 * callback. Set the availability before the requests it should govern, because a request fixes its
 * ready time.
 */
#include "game/adservices/AdServices.h"
#include "game/adservices/AdCard.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"

namespace game {

// The cards are built from the engine's scene and interface types.
using namespace engine;

// ==== availability ====

std::optional<AdAvailability> AdAvailability::Parse(std::string_view text) {
  if (text == "never") return AdAvailability{Mode::Never, 0.0};
  if (text == "ready") return AdAvailability{Mode::Ready, 0.0};
  constexpr std::string_view kAfter = "after:";
  // A text shorter than the prefix is harmless: substr clamps the length and the comparison simply
  // fails, so the next substr starts at or before the end of the text.
  if (text.substr(0, kAfter.size()) != kAfter) return std::nullopt;
  const auto seconds = ParseDouble(text.substr(kAfter.size()));
  // Refusing negative and non-finite waits keeps a parsed wait from putting the ready time before
  // its request. "after:0" passes and stays in After mode, so unlike "ready" it still spaces the
  // interstitials.
  if (!seconds || !std::isfinite(*seconds) || *seconds < 0.0) return std::nullopt;
  return AdAvailability{Mode::After, *seconds};
}

std::string AdAvailability::ToString() const {
  switch (mode) {
    case Mode::Never:
      return "never";
    case Mode::Ready:
      return "ready";
    case Mode::After:
      return "after:" + FormatDouble(seconds);
  }
  return "never";
}

namespace ads {
namespace {

AdAvailability g_availability;
// When the last interstitial was put up (unscaled seconds), for their spacing with after:SECONDS.
std::optional<double> g_lastInterstitialAt;

// Only After mode spaces interstitials, and the first one after SetAvailability is free. With the
// 120 s gap, one put up at 50 s blocks the next until 170 s.
bool InterstitialSpacingPassed() {
  return g_availability.mode != AdAvailability::Mode::After || !g_lastInterstitialAt ||
         Time::UnscaledTime() - *g_lastInterstitialAt >= ads::kInterstitialGapSeconds;
}

// A card or strip over everything else, in the current scene: a canvas, a panel and a title.
struct Card {
  GameObject* root = nullptr;
  RectTransform* panel = nullptr;
};

RectTransform& Rect(GameObject& parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                    Vector2 position, Vector2 size) {
  return CreateRect(parent, name, {anchorMin, anchorMax, pivot, position, size});
}

TextLabel& Text(GameObject& parent, const std::string& name, Vector2 position, Vector2 size, std::string text,
                float fontSize) {
  RectTransform& r = Rect(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
  auto& label = r.GetGameObject().AddComponent<TextLabel>();
  label.text = std::move(text);
  label.fontSize = fontSize;
  label.alignment = TextAlignment::MiddleCenter;
  // The label must not take the tap: the "X" caption lies over the close button and would
  // otherwise cover it.
  label.raycastTarget = false;
  return label;
}

Card MakeCanvas(const char* name, Vector2 anchorMin, Vector2 anchorMax, Vector2 size, Color color) {
  Scene* scene = Scene::Current();
  // With no current scene the card comes back with null pointers, so callers test root before
  // using panel.
  if (!scene) return {};
  GameObject& root = scene->CreateObject(name);
  auto& canvas = root.AddComponent<Canvas>();
  // The layout is in 1280 x 720 units, the same space in which the close button's centre and size
  // are given.
  canvas.referenceResolution = {1280.f, 720.f};
  canvas.sortingOrder = 1000;  // over every screen of the game
  RectTransform& panel = Rect(root, "Panel", anchorMin, anchorMax, {0.5f, 0.f}, {0.f, 0.f}, size);
  panel.GetGameObject().AddComponent<Image>().color = color;  // catches taps meant for the game
  return {&root, &panel};
}

}  // namespace

void SetAvailability(AdAvailability availability) {
  g_availability = availability;
  g_lastInterstitialAt.reset();
}
AdAvailability Availability() { return g_availability; }

// Ids start at 1 and are not reused after a removal, so an old id cannot remove a newer handler.
int AdEvent::Add(std::function<void()> handler) {
  m_handlers.emplace_back(m_next, std::move(handler));
  return m_next++;
}

// An unknown id is ignored. The return right after the erase matters, since the erase invalidates
// the iterator.
void AdEvent::Remove(int id) {
  for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it)
    if (it->first == id) {
      m_handlers.erase(it);
      return;
    }
}

void AdEvent::Raise() {
  // A handler may add or remove handlers: call a copy.
  const auto handlers = m_handlers;
  // Because the copy is walked, a handler removed during this raise is still called, and one added
  // during it waits for the next raise.
  for (const auto& entry : handlers) entry.second();
}

void Readiness::Request(bool identifierKnown) { RequestAt(identifierKnown, Time::UnscaledTime()); }

// The availability is read now, so a later change does not move this ready time: with after:60, a
// request at 10 s is ready at 70 s. The count of withdrawals is left alone; only Consume clears
// it.
void Readiness::RequestAt(bool identifierKnown, double time) {
  m_requested = identifierKnown && g_availability.mode != AdAvailability::Mode::Never;
  m_readyAt = time + (g_availability.mode == AdAvailability::Mode::After ? g_availability.seconds : 0.0);
}

Readiness Readiness::Offered() {
  Readiness r;
  r.m_offered = true;
  return r;
}

// Ready stays false from here until the next request, whatever the clock says.
void Readiness::Consume() {
  m_requested = false;
  m_withdrawals = 0;
}

bool Readiness::Ready() const {
  const double now = Time::UnscaledTime();
  if (!m_requested || now < m_readyAt) return false;
  // Each fill is on offer for kOfferSeconds; one not shown by then is withdrawn and the next
  // comes after twice the wait of the one before (at once when adverts are ready at once).
  const double wait = g_availability.mode == AdAvailability::Mode::After ? g_availability.seconds : 0.0;
  // A loop, because several offers may have run out since the last call. With after:60 and a first
  // ready time of 60 s, a call at 95 s withdraws the offer that ended at 90 s and sets the next to
  // 90 + 120 = 210 s; unused by 240 s, that one moves to 480 s. With no wait the time advances in
  // 30 s steps without a gap, so the video stays ready. Capping the shift at 16 keeps the doubling
  // within an int.
  while (m_offered && now >= m_readyAt + kOfferSeconds) {
    ++m_withdrawals;
    m_readyAt += kOfferSeconds + wait * double(1 << std::min(m_withdrawals, 16));
  }
  return now >= m_readyAt;
}

// A countdown of 0 leaves m_countdown empty and makes Update return at once, so such a card ends
// only through its close button. The callback is not called when no card could be made.
AdCard* AdCard::Open(const std::string& title, const std::string& body, float countdown,
                     std::function<void(bool completed)> done) {
  Card card = MakeCanvas(kCardName, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f}, {0.05f, 0.06f, 0.09f, 0.94f});
  if (!card.root) return nullptr;
  GameObject& panel = card.panel->GetGameObject();
  Text(panel, "Title", {0.f, 200.f}, {1000.f, 80.f}, title, 48.f);
  Text(panel, "Text", {0.f, 20.f}, {1000.f, 260.f}, body, 30.f);
  auto& self = card.root->AddComponent<AdCard>();
  self.m_remaining = countdown;
  self.m_done = std::move(done);
  if (countdown > 0.f) self.m_countdown = &Text(panel, "Countdown", {0.f, -220.f}, {800.f, 60.f}, "", 34.f);
  // Anchor and pivot are both the top-right corner, so the offset is measured from there: -(1280 -
  // 1210 - 50) = -20 across and -(70 - 50) = -20 down, a margin of 20 on both sides.
  RectTransform& close = Rect(
      panel, "Close", {1.f, 1.f}, {1.f, 1.f}, {1.f, 1.f},
      {-(1280.f - kCloseButtonCentre.x - kCloseButtonSize.x / 2.f), -(kCloseButtonCentre.y - kCloseButtonSize.y / 2.f)},
      kCloseButtonSize);
  close.GetGameObject().AddComponent<Image>().color = {0.85f, 0.85f, 0.85f, 1.f};
  Text(close.GetGameObject(), "Caption", {0.f, 0.f}, kCloseButtonSize, "X", 44.f).color = {0.1f, 0.1f, 0.1f, 1.f};
  // The listener holds a Ref instead of a pointer, so a click that arrives once the card is gone
  // finds nothing and does nothing.
  Ref<AdCard> handle = &self;
  close.GetGameObject().AddComponent<Button>().AddClickListener([handle] {
    if (AdCard* c = handle.Get()) c->Finish(false);
  });
  self.ShowCountdown();
  return &self;
}

void AdCard::Update() {
  if (m_remaining <= 0.f || m_finished) return;
  // Unscaled time keeps the countdown running while the game's own time is slowed or stopped.
  m_remaining -= Time::UnscaledDeltaTime();
  if (m_remaining <= 0.f) {
    Finish(true);
    return;
  }
  ShowCountdown();
}

// Rounding up shows 4.2 s as "5 s" and keeps the label at 1 or more until the countdown completes.
void AdCard::ShowCountdown() {
  if (TextLabel* label = m_countdown.Get())
    label->text = "Reward in " + std::to_string(static_cast<int>(std::ceil(m_remaining))) + " s";
}

// The flag lets only the first of countdown and close button report. The callback is moved to a
// local and run last, after the card is destroyed, so it needs nothing of the card and may open
// another one.
void AdCard::Finish(bool completed) {
  if (m_finished) return;
  m_finished = true;
  auto done = std::move(m_done);
  if (Scene* scene = GetGameObject().GetScene()) scene->Destroy(GetGameObject());
  if (done) done(completed);
}

RIDGERUN_DEFINE_COMPONENT(AdCard)

namespace {

GameObject* OpenCard(const std::string& title, const std::string& body, float countdown,
                     std::function<void(bool)> done) {
  AdCard* card = AdCard::Open(title, body, countdown, std::move(done));
  return card ? &card->GetGameObject() : nullptr;
}

// Removes the card without going through Finish, so its callback does not run and no event or
// result is reported.
void CloseCard(Ref<GameObject>& card) {
  if (GameObject* o = card.Get())
    if (Scene* scene = o->GetScene()) scene->Destroy(*o);
  card = nullptr;
}

std::string VideoText() { return "Watch to the end to skip this level.\nClosing it early pays nothing."; }

}  // namespace
}  // namespace ads

// ==== the first service ====

namespace HouseAds {
namespace {

std::vector<std::string> g_titles;

std::string InterstitialText() {
  if (g_titles.empty()) return "More trial racing from the same riders.";
  std::string text;
  for (size_t i = 0; i < g_titles.size(); ++i) {
    // Starts a new line before every fifth title, giving four to a line; the other titles are
    // joined by dots.
    if (i > 0) text += i % 4 == 0 ? "\n" : "  ·  ";
    text += g_titles[i];
  }
  return text;
}

}  // namespace

void SetHouseAdverts(std::vector<std::string> titles) { g_titles = std::move(titles); }
const std::vector<std::string>& HouseAdverts() { return g_titles; }

BannerView::BannerView(std::string unitId, BannerPosition) : m_unitId(std::move(unitId)) {}

BannerView::~BannerView() { ads::CloseCard(m_strip); }

void BannerView::LoadAd(const AdRequest&) {
  if (!m_destroyed) m_ready.Request(!m_unitId.empty());
}

bool BannerView::IsLoaded() const { return !m_destroyed && m_ready.Ready(); }

void BannerView::Show() {
  m_wantShown = true;
  Sync();
}

void BannerView::Hide() {
  m_wantShown = false;
  Sync();
}

void BannerView::Destroy() {
  m_destroyed = true;
  ads::CloseCard(m_strip);
}

bool BannerView::IsShown() const { return static_cast<bool>(m_strip); }

// Shared by Show and Hide: it puts up a strip only when one is wanted, loaded and not already
// there, so repeated Show calls do not stack strips.
void BannerView::Sync() {
  if (m_wantShown && IsLoaded() && !m_strip) {
    ads::Card strip = ads::MakeCanvas(ads::kBannerName, {0.f, 0.f}, {1.f, 0.f}, {0.f, 90.f}, {0.1f, 0.3f, 0.6f, 0.95f});
    if (!strip.root) return;
    ads::Text(strip.panel->GetGameObject(), "Text", {0.f, 0.f}, {1200.f, 80.f}, InterstitialText(), 28.f);
    m_strip = strip.root;
  } else if (!m_wantShown) {
    ads::CloseCard(m_strip);
  }
}

InterstitialAd::InterstitialAd(std::string unitId) : m_unitId(std::move(unitId)) {}

InterstitialAd::~InterstitialAd() {
  *m_alive = false;
  ads::CloseCard(m_card);
}

void InterstitialAd::LoadAd(const AdRequest&) {
  if (!m_destroyed) m_ready.Request(!m_unitId.empty());
}

bool InterstitialAd::IsLoaded() const { return !m_destroyed && m_ready.Ready() && ads::InterstitialSpacingPassed(); }

void InterstitialAd::Show() {
  if (!IsLoaded() || m_card) return;
  m_ready.Consume();
  // The spacing counts from the moment the card goes up, not from its closing, and is shared by
  // all InterstitialAd objects.
  ads::g_lastInterstitialAt = Time::UnscaledTime();
  // The card belongs to the scene, not to this object, so the callback checks this flag before it
  // touches any member.
  std::weak_ptr<bool> alive = m_alive;
  m_card = ads::OpenCard("More games for you", InterstitialText(), 0.f, [this, alive](bool) {
    if (alive.expired() || !*alive.lock()) return;
    m_card = nullptr;
    OnAdClosed.Raise();
  });
}

// Blocks further loads and shows, but a card already up stays until the player closes it and still
// raises OnAdClosed.
void InterstitialAd::Destroy() {
  m_destroyed = true;
  m_ready.Consume();
}

bool InterstitialAd::IsShowing() const { return static_cast<bool>(m_card); }

// The one object lives until the program ends, which is why the card's callback can capture it
// without the alive check of InterstitialAd.
RewardBasedVideoAd& RewardBasedVideoAd::Instance() {
  static RewardBasedVideoAd video;
  return video;
}

void RewardBasedVideoAd::LoadAd(const AdRequest&, const std::string& unitId) { m_ready.Request(!unitId.empty()); }

bool RewardBasedVideoAd::IsLoaded() const { return m_ready.Ready(); }

void RewardBasedVideoAd::Show() {
  if (!IsLoaded() || m_card) return;
  m_ready.Consume();
  m_card = ads::OpenCard("Rewarded video", ads::VideoText(), ads::kVideoSeconds, [this](bool completed) {
    // Cleared before the events, so handlers already see IsShowing as false and may load the next
    // video.
    m_card = nullptr;
    if (completed) OnAdRewarded.Raise();
    OnAdClosed.Raise();
  });
}

bool RewardBasedVideoAd::IsShowing() const { return static_cast<bool>(m_card); }

void RewardBasedVideoAd::Reset() {
  m_ready = ads::Readiness::Offered();
  ads::CloseCard(m_card);
}

}  // namespace HouseAds

// ==== the second service ====

namespace VideoAds {
namespace {

struct State {
  bool initialized = false;
  std::string gameId;
  double initializedAt = 0.0;
  // Each placement's request: from the initialise, again after each show.
  std::map<std::string, ads::Readiness, std::less<>> placements;
  Ref<GameObject> card;
};

State& S() {
  static State state;
  return state;
}

// Creates a placement when it is first asked for, but dates its request from the initialise, so
// asking late gives the same offers as asking all along. The reference survives the adding of
// other placements, but not Initialize or Reset, which empty the map.
ads::Readiness& Placement(std::string_view name) {
  State& s = S();
  auto it = s.placements.find(name);
  if (it == s.placements.end()) {
    // Every placement is requested at the initialise.
    ads::Readiness r = ads::Readiness::Offered();
    r.RequestAt(!s.gameId.empty(), s.initializedAt);
    it = s.placements.emplace(std::string(name), r).first;
  }
  return it->second;
}

}  // namespace

void Initialize(std::string gameId) {
  State& s = S();
  s.initialized = true;
  s.gameId = std::move(gameId);
  // Old placements carry request times of the previous initialise; emptying the map makes each
  // start again from the new time and identifier.
  s.placements.clear();
  s.initializedAt = Time::UnscaledTime();
}

bool IsInitialized() { return S().initialized; }

bool IsReady(std::string_view placement) {
  State& s = S();
  // One card serves all placements, so while a video is up none of them is ready.
  if (!s.initialized || s.card) return false;
  return Placement(placement).Ready();
}

void Show(std::string_view placement, ShowOptions options) {
  State& s = S();
  if (!IsReady(placement)) {
    if (options.resultCallback) options.resultCallback(ShowResult::Failed);
    return;
  }
  ads::Readiness& r = Placement(placement);
  r.Consume();
  auto callback = std::move(options.resultCallback);
  // The name is copied because the caller's text may be gone by the time the card closes. The
  // callback looks the placement up again by this name, since Initialize may have emptied the map
  // meanwhile.
  const std::string name(placement);
  s.card = ads::OpenCard("Video", ads::VideoText(), ads::kVideoSeconds, [callback, name](bool completed) {
    State& st = S();
    st.card = nullptr;
    Placement(name).Request(!st.gameId.empty());  // the next video starts loading
    if (callback) callback(completed ? ShowResult::Finished : ShowResult::Skipped);
  });
  // No card could be opened, so the used-up video is requested again and the caller gets Failed
  // rather than waiting for a result.
  if (!s.card) {
    r.Request(!s.gameId.empty());
    if (callback) callback(ShowResult::Failed);
  }
}

bool IsShowing() { return static_cast<bool>(S().card); }

void Reset() {
  // The card goes first: once the state is replaced, nothing here refers to it and it would stay
  // on screen.
  ads::CloseCard(S().card);
  S() = State{};
}

}  // namespace VideoAds

}  // namespace game
