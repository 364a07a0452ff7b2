/*
 * Draws a scene's canvases and turns mouse, finger, wheel and scripted input into button presses
 * and scrolling. Collect walks the canvases into one list in drawing order; Paint goes through it
 * forwards and Raycast backwards, so what is drawn on top is hit first. Animate steps the fades,
 * applies the layouts and then handles the pointers, and Paint applies the layouts again before it
 * draws. A press lives in m_presses under its pointer's id from PointerDown to PointerUp.
 * Registered elements are held as raw pointers, so each must be unregistered before it is
 * destroyed.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <functional>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/VerticalLayout.h"

namespace engine {
namespace {

// Upright box around four corners; for a turned rectangle it is larger than the rectangle itself.
PixelRect BoundingBox(const std::array<Vector2, 4>& c) {
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vector2& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// Rectangles that do not meet give a width or height of 0, not a negative one: x spans 0 to 10 and
// 20 to 30 give x0 = 20, x1 = 10 and width 0.
PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

bool Inside(const PixelRect& r, Vector2 p) {
  return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.width && p.y <= r.y + r.height;
}

}  // namespace

UiSystem::UiSystem(Scene& scene) : m_scene(scene) {
  m_overlay = scene.GetOrAddSystem<Renderer>().AddOverlay(0, [this](SpriteBatch& batch, Vector2) { Paint(batch); });
}

// Systems live and die with their scene, so the renderer never calls the overlay of a UI
// system that is gone; the scene's system list must not be touched while it is torn down.
UiSystem::~UiSystem() = default;

void UiSystem::Register(Canvas* c) {
  if (std::find(m_canvases.begin(), m_canvases.end(), c) == m_canvases.end()) m_canvases.push_back(c);
}
void UiSystem::Register(Graphic* g) {
  if (std::find(m_graphics.begin(), m_graphics.end(), g) == m_graphics.end()) m_graphics.push_back(g);
}
// A repeated registration adds no second entry, but the tint is applied each time.
void UiSystem::Register(Button* b) {
  if (std::find(m_buttons.begin(), m_buttons.end(), b) == m_buttons.end()) m_buttons.push_back(b);
  b->ApplyTint();
}
void UiSystem::Register(VerticalLayout* l) {
  if (std::find(m_layouts.begin(), m_layouts.end(), l) == m_layouts.end()) m_layouts.push_back(l);
}
void UiSystem::Unregister(VerticalLayout* l) { std::erase(m_layouts, l); }

// Walks the list itself, not a copy, so a layout must not register or unregister layouts from
// within Apply.
void UiSystem::ApplyLayouts() {
  for (VerticalLayout* l : m_layouts)
    if (l->GetGameObject().ActiveInHierarchy()) l->Apply();
}

void UiSystem::Unregister(Canvas* c) { std::erase(m_canvases, c); }
void UiSystem::Unregister(Graphic* g) { std::erase(m_graphics, g); }
void UiSystem::Unregister(Button* b) { std::erase(m_buttons, b); }

// Lists the enabled graphics depth first, a parent before its children and earlier siblings before
// later ones, each with the clip it is drawn under. Inactive or dying objects are left out with
// everything below them.
void UiSystem::Collect(std::vector<Node>& out) const {
  std::vector<Canvas*> roots;
  for (Canvas* c : m_canvases) {
    if (!c->IsActiveAndEnabled()) continue;
    const Transform* parent = c->GetTransform().Parent();
    if (parent && parent->GetGameObject().GetComponentInParent<Canvas>()) continue;  // drawn with its parent
    roots.push_back(c);
  }
  // Stable, so canvases with the same sortingOrder keep the order in which they were registered.
  std::stable_sort(roots.begin(), roots.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::function<void(const GameObject&, bool, PixelRect)> visit = [&](const GameObject& o, bool clipped,
                                                                      PixelRect clip) {
    if (!o.ActiveInHierarchy() || o.IsDestroying()) return;
    const bool blocks = CanvasGroup::BlocksRaycasts(o);
    for (Graphic* g : o.GetComponents<Graphic>())
      if (g->Enabled()) out.push_back({g, clipped, clip, blocks});
    // Comes after the object's own graphics are listed, so a view's background is not cut by its
    // own viewport; only its children are. The clip is passed by value and does not leak to
    // siblings, and a view inside another gets the overlap of both.
    if (const ScrollView* sv = o.GetComponent<ScrollView>(); sv && sv->Enabled())
      if (const RectTransform* v = sv->Viewport()) {
        const PixelRect r = BoundingBox(v->ScreenCorners());
        clip = clipped ? Intersect(clip, r) : r;
        clipped = true;
      }
    for (const Transform* child : o.GetTransform().Children()) visit(child->GetGameObject(), clipped, clip);
  };
  for (Canvas* c : roots) visit(c->GetGameObject(), false, {});
}

std::vector<Graphic*> UiSystem::DrawOrder() const {
  std::vector<Node> nodes;
  Collect(nodes);
  std::vector<Graphic*> out;
  out.reserve(nodes.size());
  for (const Node& n : nodes) out.push_back(n.graphic);
  return out;
}

void UiSystem::Paint(SpriteBatch& batch) {
  ApplyLayouts();
  std::vector<Node> nodes;
  Collect(nodes);
  for (const Node& n : nodes) {
    // The nearest canvas, which for a nested one is not the root that Collect started from.
    const Canvas* canvas = n.graphic->GetGameObject().GetComponentInParent<Canvas>();
    if (!canvas) continue;
    if (n.clipped) batch.PushClip(n.clip);
    n.graphic->Paint(batch, *canvas);
    if (n.clipped) batch.PopClip();
  }
}

// The topmost graphic under the pixel that accepts pointers. It need not belong to a button, so a
// plain panel shields the buttons behind it unless its raycastTarget is off or its group lets
// pointers through.
Graphic* UiSystem::Raycast(Vector2 pixel) const {
  std::vector<Node> nodes;
  Collect(nodes);
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    const Graphic* g = it->graphic;
    if (!g->raycastTarget || !it->blocksRaycasts) continue;
    if (it->clipped && !Inside(it->clip, pixel)) continue;
    const RectTransform* r = g->Rect();
    if (r && r->ContainsScreenPoint(pixel)) return it->graphic;
  }
  return nullptr;
}

// A hit on a button's label or icon counts for the button, as the search goes up from the graphic.
// When that button cannot be pressed the answer is nullptr; nothing further back is tried.
Button* UiSystem::ButtonAt(Vector2 pixel) const {
  Graphic* g = Raycast(pixel);
  Button* b = g ? g->GetGameObject().GetComponentInParent<Button>() : nullptr;
  return b && b->IsActiveAndEnabled() && b->IsInteractable() ? b : nullptr;
}

void UiSystem::PointerDown(int id, Vector2 pixel) {
  // A press still held under this id, one whose release did not arrive, is dropped so that an id
  // has one press at most.
  std::erase_if(m_presses, [id](const Press& p) { return p.id == id; });
  Graphic* g = Raycast(pixel);
  Press press{id, nullptr, nullptr, pixel, pixel, false};
  if (g) {
    Button* b = g->GetGameObject().GetComponentInParent<Button>();
    if (b && b->IsActiveAndEnabled() && b->IsInteractable()) press.button = b;
    // Button and view are both remembered, since it is not yet known whether the press will be a
    // click or a drag.
    press.scroll = g->GetGameObject().GetComponentInParent<ScrollView>();
  }
  m_presses.push_back(press);
  if (Button* b = press.button.Get()) b->PointerDown(id);
}

void UiSystem::PointerMove(int id, Vector2 pixel) {
  for (Press& p : m_presses) {
    if (p.id != id) continue;
    ScrollView* sv = p.scroll.Get();
    if (!sv || !sv->IsActiveAndEnabled()) continue;
    // Measured from where the press began, and once dragging it stays a drag even if the pointer
    // comes back.
    if (!p.dragging && Vector2::Distance(p.start, pixel) > sv->dragThresholdPixels) {
      p.dragging = true;
      // Released without a click, then forgotten, so that the later PointerUp does not reach the
      // button a second time.
      if (Button* b = p.button.Get()) b->PointerUp(id, false);
      p.button = nullptr;
    }
    if (p.dragging) {
      const Canvas* canvas = sv->GetGameObject().GetComponentInParent<Canvas>();
      const float s = canvas ? canvas->ScaleFactor() : 1.f;
      // Screen pixels have y down and the canvas y up, hence the minus: at scale 2, moving 20
      // pixels up scrolls by +10 units. The step is taken from the last position, not the start,
      // so the content does not jump by the distance covered before the drag began.
      sv->ScrollBy({(pixel.x - p.last.x) / s, -(pixel.y - p.last.y) / s});
    }
    p.last = pixel;
  }
}

void UiSystem::PointerUp(int id, Vector2 pixel) {
  auto it = std::find_if(m_presses.begin(), m_presses.end(), [id](const Press& p) { return p.id == id; });
  if (it == m_presses.end()) return;
  // Copied and removed before the button is told, so a click handler that changes the presses
  // cannot upset this one.
  const Press press = *it;
  m_presses.erase(it);
  if (Button* b = press.button.Get()) {
    const RectTransform* r = b->GetGameObject().GetComponent<RectTransform>();
    // Tests the button's own rectangle, not a raycast, so a graphic that has come to lie over the
    // button during the press does not cancel the click.
    const bool over = b->IsActiveAndEnabled() && (r ? r->ContainsScreenPoint(pixel) : ButtonAt(pixel) == b);
    b->PointerUp(id, over && !press.dragging);
  }
}

// Presses and releases the button at a path within one call. There is no raycast, so a button
// covered by something else can still be clicked; what stops it is being inactive, disabled or not
// interactable, and that is logged.
void UiSystem::Click(const std::string& path) {
  // The scripted pointer has an id of its own, so it never mixes with the mouse or a finger.
  constexpr int kScripted = -2;
  GameObject* object = m_scene.Find(path);
  Button* b = object ? object->GetComponent<Button>() : nullptr;
  if (!b || !b->IsActiveAndEnabled() || !b->IsInteractable()) {
    Log::Warning("ui", "click " + path + ": " +
                           (!object ? std::string("no object shown at that path")
                            : !b    ? std::string("the object has no button")
                                    : std::string("the button cannot be pressed now")));
    return;
  }
  // Held through a Ref and asked for again, because the button may be gone after its PointerDown.
  Ref<Button> button(b);
  b->PointerDown(kScripted);
  if (Button* still = button.Get()) still->PointerUp(kScripted, true);
}

void UiSystem::HandlePointers() {
  const InputState& in = m_scene.Input();
  // Loops over a copy, so that what a click sets off cannot change the list under the loop.
  for (const std::string& path : std::vector<std::string>(in.Clicks())) Click(path);
  HandleHoverAndWheel();
  // With fingers on the screen the pointer only mirrors the first finger: use the fingers.
  if (!in.Touches().empty()) {
    for (const Touch& t : in.Touches()) {
      switch (t.phase) {
        case TouchPhase::Began:
          PointerDown(t.id, t.position);
          break;
        case TouchPhase::Moved:
          PointerMove(t.id, t.position);
          break;
        case TouchPhase::Ended:
          PointerUp(t.id, t.position);
          break;
        case TouchPhase::Stationary:
          break;
      }
    }
    return;
  }
  // Differs from the scripted id -2, so the two keep separate presses.
  constexpr int kMouse = -1;
  if (in.PointerDown())
    PointerDown(kMouse, in.PointerPosition());
  else if (in.PointerHeld())
    PointerMove(kMouse, in.PointerPosition());
  // Not part of the chain above: a press and release reported in the same frame run both calls and
  // still make a click.
  if (in.PointerUp()) PointerUp(kMouse, in.PointerPosition());
}

void UiSystem::HandleHoverAndWheel() {
  const InputState& in = m_scene.Input();
  // Fingers hover over nothing; nor does a mouse that has not moved yet.
  Button* now = in.Touches().empty() && in.PointerSeen() ? ButtonAt(in.PointerPosition()) : nullptr;
  Button* before = m_hovered.Get();
  // Buttons hear of changes only, and the old one is left before the new one is entered.
  if (before != now) {
    if (before) before->SetHovered(false);
    if (now) now->SetHovered(true);
    m_hovered = now;
  }
  if (in.Wheel() == 0.f) return;
  Graphic* g = Raycast(in.PointerPosition());
  ScrollView* list = g ? g->GetGameObject().GetComponentInParent<ScrollView>() : nullptr;
  if (!list || !list->IsActiveAndEnabled()) return;
  // A notch away from the player shows what is above: the content moves down.
  constexpr float kNotchUnits = 60.f;
  list->ScrollBy({0.f, -in.Wheel() * kNotchUnits});
}

// Fades run over a copy of the list, so graphics may come and go while they step. Layouts are
// applied before the pointers are handled, so that hits are tested against current positions.
void UiSystem::Animate(float deltaTime) {
  const Clock& clock = m_scene.GetClock();
  for (Graphic* g : std::vector<Graphic*>(m_graphics)) g->StepFade(deltaTime, clock.unscaledDeltaTime, clock.frame);
  ApplyLayouts();
  HandlePointers();
}

}  // namespace engine
