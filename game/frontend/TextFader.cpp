#include "game/frontend/TextFader.h"

#include "engine/scene/GameObject.h"

namespace game {

void TextFader::Reflect(engine::TypeBuilder<TextFader>& t) {
  t.Field("_Text", &TextFader::_Text);
  t.Field("_Duration", &TextFader::_Duration);
}

RIDGERUN_DEFINE_COMPONENT(TextFader)

void TextFader::Start() {
  _Text = GetGameObject().GetComponent<engine::TextLabel>();
  StartRoutine(Fade());
}

engine::Routine TextFader::Fade() {
  // One routine loops rather than each starting the next: the same fades and waits, without a
  // routine frame per cycle.
  while (true) {
    if (_Text) _Text->CrossFadeAlpha(0.f, _Duration, false);
    co_await engine::WaitSeconds(_Duration);
    if (_Text) _Text->CrossFadeAlpha(1.f, _Duration, false);
    co_await engine::WaitSeconds(_Duration);
  }
}

}  // namespace game
