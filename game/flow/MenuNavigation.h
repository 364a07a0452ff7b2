#pragma once
// Keyboard and game-controller navigation of a menu screen: on the object of a screen, while it
// is shown, the arrow keys (the d-pad, the left stick) move a focus between the screen's buttons
// that can be pressed now, to the nearest one in that direction; Return or Space (a controller's
// A) presses the focused one as a click would. The focus appears with the first arrow press, so
// that pointer and touch players never see it, and is drawn as a bright frame over its button;
// on the level select that first press focuses the first open level. A focused button in a
// scrolling list is scrolled into view.

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace game {

class MenuNavigation : public engine::Behaviour {
  RIDGERUN_COMPONENT(MenuNavigation, engine::Behaviour)

public:
  /// The focused button, or nullptr before the first arrow press.
  engine::Button* Focused() const { return m_focus.Get(); }

protected:
  void OnDisable() override;
  void Update() override;

private:
  void MoveFocus(engine::Vector2 direction);
  void Reveal(engine::Button& button);
  void ShowFocus();

  engine::Ref<engine::Button> m_focus;
  engine::Ref<engine::GameObject> m_marker;  // the frame drawn over the focused button
};

}  // namespace game
