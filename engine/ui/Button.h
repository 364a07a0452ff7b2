#pragma once
// A pressable element. Each pointer (the mouse, or each finger) that goes down on the button
// presses it: `onPress` runs, and when that pointer comes up `onRelease` runs, then `onClick` if
// it came up still over the button. Two fingers can hold two different buttons at once (a
// throttle and a lean button); a second finger on a button already held does not press it again.
// Hit-testing takes the topmost graphic under the pointer (a raycast target) and the nearest
// button on it or its ancestors. The target graphic is tinted while pressed.

#include <functional>
#include <vector>

#include "engine/content/Binding.h"
#include "engine/core/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldTypes.h"

namespace engine {

class Graphic;

class Button : public Component {
  RIDGERUN_COMPONENT(Button, Component)

public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;  ///< tinted; the graphic on the same object when empty
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
  /// Under the mouse, not pressed: brighter (the tint multiplies, so a dark panel lightens).
  Color hoverColor{1.35f, 1.35f, 1.35f, 1.f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  std::vector<Binding> onClick;    ///< run on a click (press and release over the button)
  std::vector<Binding> onPress;    ///< run when a pointer goes down on it
  std::vector<Binding> onRelease;  ///< run when that pointer comes up, wherever it is

  static void Reflect(TypeBuilder<Button>& t);

  /// Code hooks run after the bindings of the same event; they live as long as the button.
  void AddClickListener(std::function<void()> fn) { m_click.push_back(std::move(fn)); }
  void AddPressListener(std::function<void()> fn) { m_press.push_back(std::move(fn)); }
  void AddReleaseListener(std::function<void()> fn) { m_release.push_back(std::move(fn)); }

  /// Held by at least one pointer.
  bool IsPressed() const { return !m_pointers.empty(); }
  /// The mouse is over it (set by the UI system each frame).
  bool IsHovered() const { return m_hovered; }
  void SetHovered(bool hovered);
  /// Interactable here and in every canvas group above.
  bool IsInteractable() const;

  // Driven by the UI system: pointer `id` (-1 the mouse, else a finger) went down on the button
  // or came up after pressing it; `click` when it came up over the button.
  void PointerDown(int id);
  void PointerUp(int id, bool click);
  /// Forgets a pointer without a click (its press turned into a scroll, or the button went away).
  void Cancel(int id);
  /// Sets the target graphic's tint from the state.
  void ApplyTint();

protected:
  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  Graphic* Target() const;
  std::vector<int> m_pointers;
  bool m_hovered = false;
  std::vector<std::function<void()>> m_click, m_press, m_release;
};

}  // namespace engine
