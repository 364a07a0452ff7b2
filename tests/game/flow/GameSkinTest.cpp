// The game's one skin on the real game scene: the screens made in content and the settings
// screen made in code wear it, and the restart and pause buttons show icons while keeping the
// letters that the interface dump and the tests read.

#include <gtest/gtest.h>

#include "GameSceneFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiSkin.h"
#include "game/flow/SettingsScreen.h"

namespace {

using flowtest::GameSceneTest;

TEST_F(GameSceneTest, EveryButtonAndPanelWearsTheSkinAndRestartAndPauseShowIcons) {
  const engine::UiSkin* skin = scene.Find("Canvas")->GetComponent<engine::UiSkin>();
  ASSERT_NE(skin, nullptr);
  // Every plain button of the content is rounded, with a label of weight.
  int buttons = 0;
  for (const engine::Button* b : scene.Find("Canvas")->GetComponentsInChildren<engine::Button>(true)) {
    const auto* image = b->GetGameObject().GetComponent<engine::Image>();
    if (!image || image->texture) continue;
    EXPECT_GT(image->cornerRadius, 0.f) << b->GetGameObject().Path();
    for (const engine::TextLabel* l : b->GetGameObject().GetComponentsInChildren<engine::TextLabel>(true))
      EXPECT_EQ(l->font, skin->font) << l->GetGameObject().Path();
    ++buttons;
  }
  EXPECT_GT(buttons, 20);

  // The settings screen, built in code when first opened, wears it too.
  auto* settings = flow->GetGameObject().GetComponent<game::SettingsScreen>();
  ASSERT_NE(settings, nullptr);
  settings->OpenSettings();
  const engine::GameObject* back = scene.Find("Canvas/SettingsPanel/Back");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetComponent<engine::Image>()->cornerRadius, skin->buttonCornerRadius);
  EXPECT_EQ(back->GetTransform().Find("Label")->GetGameObject().GetComponent<engine::TextLabel>()->font, skin->font);

  // Restart and pause: their letters stay, see-through; drawn icons show.
  for (const char* button : {"Restart", "Pause"}) {
    // The in-game screens are hidden on the title: found from the canvas, not by the scene.
    const engine::Transform* t =
        scene.Find("Canvas")->GetTransform().Find(std::string("InGameGUI/GameScreen2/") + button);
    ASSERT_NE(t, nullptr) << button;
    const engine::GameObject* b = &t->GetGameObject();
    const auto* letter = b->GetTransform().Find("Label")->GetGameObject().GetComponent<engine::TextLabel>();
    EXPECT_EQ(letter->GetText(), std::string(button) == "Pause" ? "II" : "R");
    EXPECT_EQ(letter->color.a, 0.f);
    int icons = 0;
    for (const engine::Image* i : b->GetComponentsInChildren<engine::Image>(true))
      if (&i->GetGameObject() != b && i->color.a > 0.f) ++icons;
    EXPECT_EQ(icons, 2) << button;
  }
}

}  // namespace
