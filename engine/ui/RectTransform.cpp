/*
 * Works out where a UI rectangle lies from its anchors, pivot, offset and size delta. Size and
 * LocalToCanvas climb the chain of parent rectangles up to the canvas and are computed afresh on
 * each call, so changed fields take effect at once. Local coordinates start at the rectangle's
 * lower left with y up. Drawing goes from local through canvas to screen, and pointer tests take
 * the same path backwards.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"

namespace engine {

// The right-hand transform applies first. (a, b) and (c, d) are the images of the x and y axes,
// and (tx, ty) is the offset.
Affine2 Affine2::operator*(const Affine2& o) const {
  return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
          b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Affine2 Affine2::Inverse() const {
  const float det = a * d - b * c;
  // A zero scale on either axis makes the determinant 0; the default transform is returned instead
  // of dividing by it.
  if (std::fabs(det) < 1e-20f) return {};
  const float id = 1.f / det;
  Affine2 r{d * id, -b * id, -c * id, a * id, 0.f, 0.f};
  // The inverse offset is the original one sent through the inverted axes and negated, so r.a to
  // r.d must be set first.
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  return r;
}

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
  t.Field("anchorMin", &RectTransform::anchorMin);
  t.Field("anchorMax", &RectTransform::anchorMax);
  t.Field("pivot", &RectTransform::pivot);
  t.Field("anchoredPosition", &RectTransform::anchoredPosition);
  t.Field("sizeDelta", &RectTransform::sizeDelta);
}

RIDGERUN_DEFINE_COMPONENT(RectTransform)

void RectTransform::StretchToParent() {
  anchorMin = {0.f, 0.f};
  anchorMax = {1.f, 1.f};
  pivot = {0.5f, 0.5f};
  anchoredPosition = {0.f, 0.f};
  sizeDelta = {0.f, 0.f};
}

Canvas* RectTransform::GetCanvas() const { return GetGameObject().GetComponentInParent<Canvas>(); }

RectTransform* RectTransform::ParentRect() const {
  if (GetGameObject().GetComponent<Canvas>()) return nullptr;  // a canvas is the root
  // Objects without a RectTransform are stepped over, and their own transforms play no part in the
  // layout. The canvas is tested first, so a RectTransform on the canvas object is not returned as
  // a parent; callers then use the canvas size.
  for (const Transform* t = GetTransform().Parent(); t; t = t->Parent()) {
    if (t->GetGameObject().GetComponent<Canvas>()) return nullptr;
    if (auto* r = t->GetGameObject().GetComponent<RectTransform>()) return r;
  }
  return nullptr;
}

namespace {
Vector2 CanvasSizeOf(const RectTransform& r) {
  const Canvas* c = r.GetCanvas();
  return c ? c->CanvasSize() : Vector2{1280.f, 720.f};
}
}  // namespace

Vector2 RectTransform::Size() const {
  if (GetGameObject().GetComponent<Canvas>()) return CanvasSizeOf(*this);
  const RectTransform* parent = ParentRect();
  const Vector2 ps = parent ? parent->Size() : CanvasSizeOf(*this);
  // The size delta adds to the span between the anchors. Anchors 0 and 1 in a 1280-wide parent
  // with a delta of -24 give 1256; equal anchors make the delta the size itself.
  return {ps.x * (anchorMax.x - anchorMin.x) + sizeDelta.x, ps.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

Affine2 RectTransform::LocalInParent(Vector2 ps) const {
  const Vector2 amin{ps.x * anchorMin.x, ps.y * anchorMin.y}, amax{ps.x * anchorMax.x, ps.y * anchorMax.y};
  const Vector2 size{amax.x - amin.x + sizeDelta.x, amax.y - amin.y + sizeDelta.y};
  // The pivot's place in the parent: the same fraction of the anchor span as of the rectangle,
  // moved by the anchored position.
  const Vector2 pivotPos{amin.x + (amax.x - amin.x) * pivot.x + anchoredPosition.x,
                         amin.y + (amax.y - amin.y) * pivot.y + anchoredPosition.y};
  const Transform& t = GetTransform();
  const float angle = RotationZ() * Mathf::kDeg2Rad;
  const Vector3 s = t.LocalScale();
  const float cs = std::cos(angle), sn = std::sin(angle);
  Affine2 m{cs * s.x, sn * s.x, -sn * s.y, cs * s.y, 0.f, 0.f};
  // Turn and scale act about the pivot, so the origin is found by stepping back from it along the
  // turned axes. In a 1280 x 720 parent, a 940 x 76 rectangle with its pivot at (640, 200) and
  // centred steps back (-470, -38), putting its lower left at (170, 162).
  const Vector2 back = m.Apply({-size.x * pivot.x, -size.y * pivot.y});
  m.tx = pivotPos.x + back.x;
  m.ty = pivotPos.y + back.y;
  return m;
}

Affine2 RectTransform::LocalToCanvas() const {
  if (GetGameObject().GetComponent<Canvas>()) return {};
  const RectTransform* parent = ParentRect();
  if (!parent) return LocalInParent(CanvasSizeOf(*this));
  // Local to parent applies first, then the parent's own path to the canvas.
  return parent->LocalToCanvas() * LocalInParent(parent->Size());
}

std::array<Vector2, 4> RectTransform::ScreenCorners() const {
  const Canvas* canvas = GetCanvas();
  const Affine2 m = LocalToCanvas();
  const Vector2 s = Size();
  // Upper left, upper right, lower right, lower left: the corner order in which Image passes its
  // quads.
  const Vector2 local[4] = {{0.f, s.y}, {s.x, s.y}, {s.x, 0.f}, {0.f, 0.f}};
  std::array<Vector2, 4> out;
  for (int i = 0; i < 4; ++i) {
    const Vector2 c = m.Apply(local[i]);
    out[size_t(i)] = canvas ? canvas->CanvasToScreen(c) : c;
  }
  return out;
}

Vector2 RectTransform::ScreenToLocal(Vector2 pixel) const {
  const Canvas* canvas = GetCanvas();
  const Vector2 c = canvas ? canvas->ScreenToCanvas(pixel) : pixel;
  return LocalToCanvas().Inverse().Apply(c);
}

bool RectTransform::ContainsScreenPoint(Vector2 pixel) const {
  // Testing in local space keeps the check right for turned and scaled rectangles. The edges count
  // as inside, so a point on a border shared by two rectangles is in both.
  const Vector2 p = ScreenToLocal(pixel);
  const Vector2 s = Size();
  return p.x >= 0.f && p.y >= 0.f && p.x <= s.x && p.y <= s.y;
}

void RectTransform::Rotate(Vector3 euler) { GetTransform().Rotate(euler); }

float RectTransform::RotationZ() const {
  // The screen-plane turn: where the local x axis points after the rotation.
  const Vector3 x = GetTransform().LocalRotation() * Vector3::Right();
  // A turn of 30 degrees about z sends the x axis to (0.87, 0.5), which reads back as 30. A turn
  // of 60 degrees about y leaves x.y at 0 and x.x positive, so it reads as 0.
  return std::atan2(x.y, x.x) * Mathf::kRad2Deg;
}

RectTransform& CreateRect(GameObject& parent, std::string name, const RectPlacement& placement) {
  // The parent must belong to a scene, as its scene creates the new object and the pointer is used
  // unchecked.
  GameObject& o = parent.GetScene()->CreateObject(std::move(name), &parent.GetTransform());
  auto& r = o.AddComponent<RectTransform>();
  r.anchorMin = placement.anchorMin;
  r.anchorMax = placement.anchorMax;
  r.pivot = placement.pivot;
  r.anchoredPosition = placement.position;
  r.sizeDelta = placement.size;
  return r;
}

}  // namespace engine
