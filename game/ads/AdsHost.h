#pragma once
// What the ad manager needs of the game around it (the flow controller in the game scene): the
// edition's advert identifiers, the sound setting, and the next level after a paid-out video.
// The ads library owns this interface and the flow library implements it, so the dependency
// runs one way: flow -> ads. Nothing listens in a scene without a flow controller.

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"

namespace game {

class AdsHost {
public:
  virtual ~AdsHost() = default;

  /// This build's edition, as an index into the per-edition arrays.
  virtual int EditionIndex() const = 0;
  /// The per-edition identifier arrays of the first service (banner, interstitial, rewarded
  /// video) and of the second (its game identifier).
  virtual const std::vector<std::string>& BannerAdIds() const = 0;
  virtual const std::vector<std::string>& InterstitialAdIds() const = 0;
  virtual const std::vector<std::string>& RewardAdIds() const = 0;
  virtual const std::vector<std::string>& VideoAdIds() const = 0;
  /// The names of the family's other editions, for the house adverts.
  virtual std::vector<std::string> OtherEditionTitles() const = 0;
  /// The sound setting is on.
  virtual bool SoundOn() const = 0;
  /// Moves the game on to the next level; `finished` true as after a finish (no interstitial).
  virtual void LoadNextLevel(bool finished) = 0;

  /// The host in `scene` (by default the scene that runs), or nullptr when there is none or its
  /// object was destroyed. Each scene has its own.
  static AdsHost* Current(const engine::Scene* scene = engine::Scene::Current());
  /// Makes `host` the host of `owner`'s scene while `owner` lives.
  static void Serve(AdsHost& host, engine::Component& owner);
};

}  // namespace game
