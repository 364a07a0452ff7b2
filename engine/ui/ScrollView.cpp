/*
 * Moves a content rectangle inside a viewport by changing its anchoredPosition, and reads or sets
 * how far along it is. All of this rests on ContentBounds, which gives the content's box in the
 * viewport's own frame, with (0, 0) at the lower-left corner and Size() at the upper-right.
 * ScrollBy and SetNormalizedPosition move the content first and then call Clamp, which measures it
 * again and pulls it back.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>

#include "engine/core/Mathf.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void ScrollView::Reflect(TypeBuilder<ScrollView>& t) {
  t.Field("content", &ScrollView::content);
  t.Field("viewport", &ScrollView::viewport);
  t.Field("horizontal", &ScrollView::horizontal);
  t.Field("vertical", &ScrollView::vertical);
  t.Field("clampContent", &ScrollView::clampContent);
  t.Field("dragThresholdPixels", &ScrollView::dragThresholdPixels);
}

RIDGERUN_DEFINE_COMPONENT(ScrollView)

RectTransform* ScrollView::Viewport() const {
  if (RectTransform* v = viewport.Get()) return v;
  return GetGameObject().GetComponent<RectTransform>();
}

void ScrollView::ContentBounds(Vector2& lo, Vector2& hi) const {
  const RectTransform* c = content.Get();
  const RectTransform* v = Viewport();
  if (!c || !v) {
    lo = hi = {};
    return;
  }
  // Content to canvas, then canvas back to the viewport, so that scales between the two count. The
  // min and max below keep lo under hi when a negative scale swaps the corners.
  const Affine2 m = v->LocalToCanvas().Inverse() * c->LocalToCanvas();
  const Vector2 s = c->Size();
  const Vector2 a = m.Apply({0.f, 0.f}), b = m.Apply(s);
  lo = {std::min(a.x, b.x), std::min(a.y, b.y)};
  hi = {std::max(a.x, b.x), std::max(a.y, b.y)};
}

void ScrollView::Clamp() {
  RectTransform* c = content.Get();
  const RectTransform* v = Viewport();
  if (!clampContent || !c || !v) return;
  Vector2 lo, hi;
  ContentBounds(lo, hi);
  const Vector2 view = v->Size();
  Vector2 shift{0.f, 0.f};
  // Vertical: the top aligns with the viewport's top when the content fits, else neither edge
  // may come inside the viewport.
  if (hi.y - lo.y <= view.y || hi.y < view.y)
    shift.y = view.y - hi.y;
  else if (lo.y > 0.f)
    shift.y = -lo.y;
  // Horizontally the left edge leads: content that fits sits at x = 0. In a view 100 wide, content
  // from -250 to 50 falls 50 short on the right and moves right by 50.
  if (hi.x - lo.x <= view.x || lo.x > 0.f)
    shift.x = -lo.x;
  else if (hi.x < view.x)
    shift.x = view.x - hi.x;
  c->anchoredPosition += shift;
}

void ScrollView::ScrollBy(Vector2 d) {
  RectTransform* c = content.Get();
  if (!c) return;
  if (horizontal) c->anchoredPosition.x += d.x;
  if (vertical) c->anchoredPosition.y += d.y;
  Clamp();
}

Vector2 ScrollView::NormalizedPosition() const {
  const RectTransform* v = Viewport();
  if (!content || !v) return {};
  Vector2 lo, hi;
  ContentBounds(lo, hi);
  const Vector2 view = v->Size();
  const float rangeY = (hi.y - lo.y) - view.y, rangeX = (hi.x - lo.x) - view.x;
  // Content 300 high in a view 100 high has a range of 200; with its top at 150 the result is (150
  // - 100) / 200 = 0.25.
  return {rangeX > 0.f ? Mathf::Clamp01(-lo.x / rangeX) : 0.f,
          rangeY > 0.f ? Mathf::Clamp01((hi.y - view.y) / rangeY) : 0.f};
}

void ScrollView::SetNormalizedPosition(Vector2 p) {
  RectTransform* c = content.Get();
  const RectTransform* v = Viewport();
  if (!c || !v) return;
  Vector2 lo, hi;
  ContentBounds(lo, hi);
  const Vector2 view = v->Size();
  const float rangeY = (hi.y - lo.y) - view.y, rangeX = (hi.x - lo.x) - view.x;
  // The inverse of NormalizedPosition: 0.25 of a range of 200 puts the top at 100 + 50 = 150. An
  // axis on which the content fits is left to Clamp.
  if (rangeY > 0.f) c->anchoredPosition.y += (view.y + Mathf::Clamp01(p.y) * rangeY) - hi.y;
  if (rangeX > 0.f) c->anchoredPosition.x += -Mathf::Clamp01(p.x) * rangeX - lo.x;
  Clamp();
}

}  // namespace engine
