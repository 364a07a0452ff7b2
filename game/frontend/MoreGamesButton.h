#pragma once
// A button that opens the publisher's catalogue page in the store chosen for it.

#include <string>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldTypes.h"

namespace game {

class MoreGamesButton : public engine::Behaviour {
  RIDGERUN_COMPONENT(MoreGamesButton, engine::Behaviour)

public:
  enum class Platforms { GooglePlay = 0, Amazon = 1, iTunes = 2, WebPlayer = 3, WindowsPhone = 4 };
  static constexpr int kPlatformCount = 5;

  Platforms Platform = Platforms::GooglePlay;
  /// The publisher's page in each store, in the order of Platforms.
  std::vector<std::string> _StorePages;

  static void Reflect(engine::TypeBuilder<MoreGamesButton>& t);

  /// Opens the page of `Platform`; a value outside the five stores opens nothing.
  void OpenStore();
};

}  // namespace game

RIDGERUN_ENUM_NAMES(game::MoreGamesButton::Platforms, {"GooglePlay", game::MoreGamesButton::Platforms::GooglePlay},
                    {"Amazon", game::MoreGamesButton::Platforms::Amazon},
                    {"iTunes", game::MoreGamesButton::Platforms::iTunes},
                    {"WebPlayer", game::MoreGamesButton::Platforms::WebPlayer},
                    {"WindowsPhone", game::MoreGamesButton::Platforms::WindowsPhone})
