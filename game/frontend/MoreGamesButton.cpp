/*
 * Uses the chosen store's enum value as an index into the page list and hands that address to
 * OpenPage.
 */
#include "game/frontend/MoreGamesButton.h"

#include "game/frontend/PageOpener.h"

namespace game {

void MoreGamesButton::Reflect(engine::TypeBuilder<MoreGamesButton>& t) {
  t.Field("Platform", &MoreGamesButton::Platform);
  t.Field("_StorePages", &MoreGamesButton::_StorePages);
  t.Operation("OpenStore", &MoreGamesButton::OpenStore);
}

RIDGERUN_DEFINE_COMPONENT(MoreGamesButton)

void MoreGamesButton::OpenStore() {
  const int platform = static_cast<int>(Platform);
  if (platform < 0 || platform >= kPlatformCount) return;
  const auto index = static_cast<size_t>(platform);
  // The list may be shorter than the enum: with two pages, WebPlayer (3) opens nothing.
  if (index < _StorePages.size()) OpenPage(_StorePages[index]);
}

}  // namespace game
