#pragma once
// The rectangle of a user-interface element, placed inside its parent's rectangle (or the
// canvas) by anchors, a pivot, a position and a size, in canvas units (y up, as authored). The
// element turns about its pivot by its object's local z rotation and scales by its local scale,
// so RotateRect-style spinning is Rotate({0, 0, degrees}).
//
//   anchorMin/anchorMax: corners of the anchor box as fractions of the parent's rectangle;
//   sizeDelta: the rectangle's size minus the anchor box's size;
//   anchoredPosition: the pivot's offset from the pivot point of the anchor box.

#include <array>
#include <string>

#include "engine/core/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldTypes.h"

namespace engine {

class Canvas;

/// A 2-D affine map: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine2 {
  float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;
  Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine2 operator*(const Affine2& o) const;
  Affine2 Inverse() const;
};

class RectTransform : public Component {
  RIDGERUN_COMPONENT(RectTransform, Component)

public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0.f, 0.f};  ///< canvas units
  Vector2 sizeDelta{100.f, 100.f};     ///< canvas units

  static void Reflect(TypeBuilder<RectTransform>& t);

  /// Stretches to fill the parent (anchors 0..1, no size delta, centred).
  void StretchToParent();
  /// Size of the rectangle in canvas units.
  Vector2 Size() const;
  /// The canvas this element draws on (nearest ancestor canvas), or nullptr.
  Canvas* GetCanvas() const;
  /// The parent rectangle: the nearest ancestor RectTransform below the canvas, or nullptr when
  /// the parent is the canvas itself.
  RectTransform* ParentRect() const;
  /// Maps points of this rectangle (origin at its lower-left corner, canvas units) to the canvas
  /// (origin at the canvas's lower-left corner).
  Affine2 LocalToCanvas() const;
  /// Corners on the screen in pixels, top-left origin: top-left, top-right, bottom-right, bottom-left.
  std::array<Vector2, 4> ScreenCorners() const;
  /// Whether a screen pixel (top-left origin) lies inside the rectangle, rotation included.
  bool ContainsScreenPoint(Vector2 pixel) const;
  /// Screen pixel to this rectangle's own coordinates (lower-left origin, canvas units).
  Vector2 ScreenToLocal(Vector2 pixel) const;
  /// Turns the element by Euler degrees about its own axes (z turns it in the screen plane,
  /// positive counter-clockwise).
  void Rotate(Vector3 eulerDegrees);
  /// The element's own z rotation in degrees.
  float RotationZ() const;

private:
  Affine2 LocalInParent(Vector2 parentSize) const;
};

/// Where a new rectangle sits in its parent: the fields of RectTransform it is made with.
struct RectPlacement {
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 position{0.f, 0.f};  ///< anchoredPosition, canvas units
  Vector2 size{100.f, 100.f};  ///< sizeDelta, canvas units
};

/// A new object named `name` under `parent`, with a RectTransform placed by `placement`: the one
/// way code builds interface elements (adverts' cards, the settings screen, notices, tests).
RectTransform& CreateRect(GameObject& parent, std::string name, const RectPlacement& placement);

}  // namespace engine
