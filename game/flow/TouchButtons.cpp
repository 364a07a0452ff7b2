/*
 * Shows or hides the four driving buttons together. Each Update latches any current touch into a
 * flag shared by all instances, and Apply then sets the buttons from Wanted().
 */
#include "game/flow/TouchButtons.h"

#include "engine/input/Input.h"
#include "game/flow/Settings.h"

namespace game {
namespace {

bool g_touchSeen = false;  // a finger has touched the screen since the program started

}  // namespace

void TouchButtons::Reflect(engine::TypeBuilder<TouchButtons>& t) {
  t.Field("_Accelerate", &TouchButtons::_Accelerate);
  t.Field("_Brake", &TouchButtons::_Brake);
  t.Field("_LeanLeft", &TouchButtons::_LeanLeft);
  t.Field("_LeanRight", &TouchButtons::_LeanRight);
}

RIDGERUN_DEFINE_COMPONENT(TouchButtons)

bool TouchButtons::Wanted() { return g_touchSeen || Settings::Current().touchControls; }

void TouchButtons::ForgetTouch() { g_touchSeen = false; }

void TouchButtons::Awake() { Apply(); }

void TouchButtons::Update() {
  if (!engine::Input::Touches().empty()) g_touchSeen = true;
  Apply();
}

void TouchButtons::Apply() {
  const bool shown = Wanted();
  // Unset references are skipped, and SetActive is called only where the state differs, so a frame
  // without a change touches no button.
  for (const engine::Ref<engine::GameObject>* button : {&_Accelerate, &_Brake, &_LeanLeft, &_LeanRight})
    if (*button && (*button)->ActiveSelf() != shown) (*button)->SetActive(shown);
}

}  // namespace game
