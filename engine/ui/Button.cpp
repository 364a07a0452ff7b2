/*
 * Turns pointers going down and up on a button into press, release and click events, and tints its
 * graphic to match. The ids holding the button sit in m_pointers: the first one in fires the
 * press, the last one out fires the release and perhaps the click. Pointer and hover changes each
 * end in ApplyTint.
 */
#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void Button::Reflect(TypeBuilder<Button>& t) {
  t.Field("interactable", &Button::interactable);
  t.Field("targetGraphic", &Button::targetGraphic);
  t.Field("normalColor", &Button::normalColor);
  t.Field("pressedColor", &Button::pressedColor);
  t.Field("hoverColor", &Button::hoverColor);
  t.Field("disabledColor", &Button::disabledColor);
  t.Field("onClick", &Button::onClick);
  t.Field("onPress", &Button::onPress);
  t.Field("onRelease", &Button::onRelease);
}

RIDGERUN_DEFINE_COMPONENT(Button)

void Button::Awake() { UiSystem::Attach(*this); }

void Button::OnDestroy() { UiSystem::Detach(*this); }

void Button::OnDisable() {
  // A button hidden while held releases: the game must not keep a throttle held by a finger on
  // a screen that is no longer shown.
  const std::vector<int> held = m_pointers;
  // PointerUp erases from m_pointers, hence the copy; false runs the release handlers without a
  // click.
  for (int id : held) PointerUp(id, false);
}

Graphic* Button::Target() const {
  if (Graphic* g = targetGraphic.Get()) return g;
  return GetGameObject().GetComponent<Graphic>();
}

bool Button::IsInteractable() const { return interactable && CanvasGroup::Interactable(GetGameObject()); }

void Button::PointerDown(int id) {
  if (std::find(m_pointers.begin(), m_pointers.end(), id) != m_pointers.end()) return;
  const bool first = m_pointers.empty();
  m_pointers.push_back(id);
  ApplyTint();
  if (!first) return;
  InvokeAll(onPress);
  // Looping over a copy lets a hook add listeners without invalidating the iteration.
  const auto hooks = m_press;
  for (const auto& fn : hooks) fn();
}

void Button::PointerUp(int id, bool click) {
  auto it = std::find(m_pointers.begin(), m_pointers.end(), id);
  if (it == m_pointers.end()) return;
  m_pointers.erase(it);
  ApplyTint();
  // With fingers 1 and 2 down, lifting 1 stops here; lifting 2 goes on, and only its own click
  // flag counts.
  if (!m_pointers.empty()) return;  // another finger still holds it
  Ref<Button> self(this);
  InvokeAll(onRelease);
  for (const auto& fn : std::vector<std::function<void()>>(m_release)) fn();
  // A release handler may have destroyed the button or made it non-interactable, so both are
  // checked before the click.
  if (!click || !self || !IsInteractable()) return;
  InvokeAll(onClick);
  for (const auto& fn : std::vector<std::function<void()>>(m_click)) fn();
}

// Unlike PointerUp, runs no release handlers, even when the last pointer goes.
void Button::Cancel(int id) {
  std::erase(m_pointers, id);
  ApplyTint();
}

void Button::SetHovered(bool hovered) {
  if (m_hovered == hovered) return;
  m_hovered = hovered;
  ApplyTint();
}

void Button::ApplyTint() {
  if (Graphic* g = Target()) {
    // Disabled wins over pressed, and pressed over hovered.
    const Color tint = !IsInteractable() ? disabledColor
                       : IsPressed()     ? pressedColor
                       : m_hovered       ? hoverColor
                                         : normalColor;
    // The tint multiplies the graphic's colour; the base colour stays the authored one.
    g->SetTint(tint);
  }
}

}  // namespace engine
