#pragma once
// The user-interface system of a scene: it advances cross-fades, turns the pointer and the
// fingers into button presses, releases, clicks and scroll drags (in the animation phase, so a
// button bound to a game operation acts after the frame's updates), and paints every canvas
// over the 3-D view through the renderer's overlay. Canvases, graphics and buttons register
// themselves when they wake.

#include <string>
#include <vector>

#include "engine/core/Vector.h"
#include "engine/render/SpriteBatch.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"

namespace engine {

class Button;
class Canvas;
class Graphic;
class ScrollView;
class VerticalLayout;

class UiSystem : public SceneSystem {
public:
  static constexpr int kSystemOrder = SystemOrder::kUi;
  explicit UiSystem(Scene& scene);
  ~UiSystem() override;

  static UiSystem* Of(Scene* scene) { return scene ? scene->GetSystem<UiSystem>() : nullptr; }
  template <class T>
  static void Attach(T& component) {
    if (Scene* s = component.GetScene()) s->template GetOrAddSystem<UiSystem>().Register(&component);
  }
  template <class T>
  static void Detach(T& component) {
    if (UiSystem* u = Of(component.GetScene())) u->Unregister(&component);
  }

  void Register(Canvas* c);
  void Register(Graphic* g);
  void Register(Button* b);
  void Register(VerticalLayout* l);
  void Unregister(Canvas* c);
  void Unregister(Graphic* g);
  void Unregister(Button* b);
  void Unregister(VerticalLayout* l);

  /// The topmost pointer target under a screen pixel (top-left origin), or nullptr.
  Graphic* Raycast(Vector2 pixel) const;
  /// The interactable button a press at this pixel would press, or nullptr.
  Button* ButtonAt(Vector2 pixel) const;
  /// Every graphic in drawing order (canvases by sorting order, then the hierarchy).
  std::vector<Graphic*> DrawOrder() const;

  void Animate(float deltaTime) override;

private:
  struct Node {
    Graphic* graphic;
    bool clipped;
    PixelRect clip;
    bool blocksRaycasts;
  };
  Ref<Button> m_hovered;
  struct Press {
    int id;
    Ref<Button> button;
    Ref<ScrollView> scroll;
    Vector2 start, last;
    bool dragging;
  };
  void Collect(std::vector<Node>& out) const;
  void Paint(SpriteBatch& batch);
  void HandlePointers();
  /// The button under the mouse is highlighted; the mouse wheel scrolls the list under it.
  void HandleHoverAndWheel();
  /// Places the children of every active layout.
  void ApplyLayouts();
  /// A scripted click: the button on the object at `path` is pressed and released over itself.
  void Click(const std::string& path);
  void PointerDown(int id, Vector2 pixel);
  void PointerMove(int id, Vector2 pixel);
  void PointerUp(int id, Vector2 pixel);

  Scene& m_scene;
  std::vector<Canvas*> m_canvases;
  std::vector<Graphic*> m_graphics;
  std::vector<Button*> m_buttons;
  std::vector<VerticalLayout*> m_layouts;
  std::vector<Press> m_presses;
  int m_overlay = 0;
};

}  // namespace engine
