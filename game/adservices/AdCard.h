#pragma once
// The full-screen card of an interstitial or a video advert, made in the current scene by the
// local advertising services (AdServices.h): a title, a text, for videos a countdown in real
// time, and the close button. It reports once, when its countdown completes or the player closes
// it, and then removes itself.

#include <functional>
#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/ui/TextLabel.h"

namespace game::ads {

class AdCard : public engine::Behaviour {
  RIDGERUN_COMPONENT(AdCard, engine::Behaviour)

public:
  /// Builds a card in the current scene; nullptr when there is none. `countdown` 0: no
  /// countdown, only the close button. `done` gets true when the countdown completed.
  static AdCard* Open(const std::string& title, const std::string& body, float countdown,
                      std::function<void(bool completed)> done);

protected:
  void Update() override;

private:
  void ShowCountdown();
  void Finish(bool completed);

  float m_remaining = 0.f;
  bool m_finished = false;
  std::function<void(bool)> m_done;
  engine::Ref<engine::TextLabel> m_countdown;
};

}  // namespace game::ads
