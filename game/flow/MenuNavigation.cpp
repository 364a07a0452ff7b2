/*
 * Turns arrow, Return and Space presses into a focus that moves between a screen's buttons. Update
 * runs the whole sequence each frame: move the focus, drop it if its button can no longer be
 * pressed, pass a press on, then let ShowFocus bring the marker in line. MoveFocus chooses by
 * button centres in screen pixels and hands its choice to Reveal for scrolling.
 */
#include "game/flow/MenuNavigation.h"

#include <limits>

#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "game/flow/LevelButtonScript.h"

namespace game {
namespace {

using engine::Key;

constexpr engine::Color kFocusFrame{1.f, 0.85f, 0.3f, 0.35f};
// A synthetic pointer for presses made from the keyboard, apart from the mouse (-1) and fingers.
constexpr int kKeyboardPointer = -1000;

// The mean of the four corners. A button without a RectTransform gets a default point and still
// takes part in the search.
engine::Vector2 Centre(const engine::Button& button) {
  const auto* rect = button.GetGameObject().GetComponent<engine::RectTransform>();
  if (!rect) return {};
  const auto c = rect->ScreenCorners();
  return {(c[0].x + c[1].x + c[2].x + c[3].x) / 4.f, (c[0].y + c[1].y + c[2].y + c[3].y) / 4.f};
}

}  // namespace

RIDGERUN_DEFINE_COMPONENT(MenuNavigation)

void MenuNavigation::OnDisable() {
  // With the focus forgotten, the next arrow press after re-enabling chooses a starting button
  // again. The marker is only hidden, for reuse.
  m_focus.Reset();
  if (engine::GameObject* marker = m_marker.Get()) marker->SetActive(false);
}

void MenuNavigation::Update() {
  using engine::Input::GetKeyDown;
  // Screen pixels: y grows downwards.
  if (GetKeyDown(Key::Up)) MoveFocus({0.f, -1.f});
  if (GetKeyDown(Key::Down)) MoveFocus({0.f, 1.f});
  if (GetKeyDown(Key::Left)) MoveFocus({-1.f, 0.f});
  if (GetKeyDown(Key::Right)) MoveFocus({1.f, 0.f});
  engine::Button* focus = m_focus.Get();
  // Tested after the moves and before the press, so a button hidden or disabled since it gained
  // the focus is not pressed.
  if (focus && !(focus->GetGameObject().ActiveInHierarchy() && focus->IsInteractable())) {
    m_focus.Reset();
    focus = nullptr;
  }
  if (focus && (GetKeyDown(Key::Return) || GetKeyDown(Key::Space))) {
    focus->PointerDown(kKeyboardPointer);
    // PointerDown may run code that clears the focus or removes the button, so the reference is
    // read again instead of reusing the pointer.
    if (engine::Button* still = m_focus.Get()) still->PointerUp(kKeyboardPointer, true);
  }
  ShowFocus();
}

void MenuNavigation::MoveFocus(engine::Vector2 direction) {
  std::vector<engine::Button*> buttons;
  for (engine::Button* b : GetGameObject().GetComponentsInChildren<engine::Button>())
    if (b->IsInteractable() && b->GetGameObject().ActiveInHierarchy()) buttons.push_back(b);
  if (buttons.empty()) return;
  engine::Button* current = m_focus.Get();
  if (!current) {
    // The first press focuses the first open level on the level select (what a player comes
    // there for), else the top-left button.
    engine::Button* best = nullptr;
    int bestLevel = 0;
    for (engine::Button* b : buttons)
      if (const LevelButtonScript* level = b->GetGameObject().GetComponent<LevelButtonScript>())
        if (!level->LevelLocked && (!best || level->LevelName < bestLevel)) {
          best = b;
          bestLevel = level->LevelName;
        }
    if (!best) {
      best = buttons.front();
      for (engine::Button* b : buttons) {
        const engine::Vector2 p = Centre(*b), q = Centre(*best);
        // Centres within one pixel in height count as one row, where the left one wins: (100, 101)
        // beats (300, 100.4).
        if (p.y < q.y - 1.f || (std::abs(p.y - q.y) <= 1.f && p.x < q.x)) best = b;
      }
    }
    m_focus = best;
    Reveal(*best);
    return;
  }
  // The nearest button ahead, distances across the direction counting double.
  const engine::Vector2 from = Centre(*current);
  engine::Button* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (engine::Button* b : buttons) {
    if (b == current) continue;
    const engine::Vector2 d{Centre(*b).x - from.x, Centre(*b).y - from.y};
    const float along = d.x * direction.x + d.y * direction.y;
    // Skips buttons behind, or level with, the current one.
    if (along <= 1.f) continue;
    const float across = std::abs(d.x * direction.y - d.y * direction.x);
    // Pressing Right, a button 100 px straight ahead scores 100, while one 60 ahead and 30 aside
    // scores 60 + 2 * 30 = 120 and loses.
    const float score = along + 2.f * across;
    if (score < bestScore) {
      bestScore = score;
      best = b;
    }
  }
  // With nothing ahead the focus stays put; it does not wrap round.
  if (best) {
    m_focus = best;
    Reveal(*best);
  }
}

void MenuNavigation::Reveal(engine::Button& button) {
  // A button in a scrolling list (the levels) is scrolled into view when the keys reach it.
  engine::ScrollView* list = button.GetGameObject().GetComponentInParent<engine::ScrollView>();
  const auto* rect = button.GetGameObject().GetComponent<engine::RectTransform>();
  const engine::RectTransform* view = list ? list->Viewport() : nullptr;
  const engine::Canvas* canvas = view ? view->GetCanvas() : nullptr;
  if (!rect || !view || !canvas) return;
  const auto b = rect->ScreenCorners(), v = view->ScreenCorners();
  const float scale = canvas->ScaleFactor();
  // Screen pixels grow downwards; ScrollBy's +y moves the content up, showing what is below.
  if (b[2].y > v[2].y) {
    list->ScrollBy({0.f, (b[2].y - v[2].y) / scale});
  } else if (b[0].y < v[0].y) {
    list->ScrollBy({0.f, -(v[0].y - b[0].y) / scale});
  }
}

void MenuNavigation::ShowFocus() {
  engine::Button* focus = m_focus.Get();
  engine::GameObject* marker = m_marker.Get();
  if (!focus) {
    if (marker) marker->SetActive(false);
    return;
  }
  if (!marker) {
    marker = &engine::CreateRect(focus->GetGameObject(), "Focus",
                                 {{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {10.f, 10.f}})
                  .GetGameObject();
    auto& image = marker->AddComponent<engine::Image>();
    image.color = kFocusFrame;
    // The frame lies over the button and would otherwise catch the pointer's clicks.
    image.raycastTarget = false;
    m_marker = *marker;
  }
  if (&marker->GetTransform().Parent()->GetGameObject() != &focus->GetGameObject())
    marker->GetTransform().SetParent(&focus->GetGameObject().GetTransform(), false);
  marker->SetActive(true);
}

}  // namespace game
