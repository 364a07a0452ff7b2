#pragma once
// A scrolling list: dragging a pointer over it moves its content (a RectTransform, usually a
// child of the viewport) along the enabled axes, kept so the content covers the viewport. The
// view's children draw clipped to the viewport. A press that moves more than a few pixels
// becomes a drag: a button under it is released without a click.

#include "engine/core/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldTypes.h"

namespace engine {

class RectTransform;

class ScrollView : public Component {
  RIDGERUN_COMPONENT(ScrollView, Component)

public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  ///< the view's own rectangle when empty
  bool horizontal = false;
  bool vertical = true;
  bool clampContent = true;  ///< keep the content covering the viewport
  float dragThresholdPixels = 10.f;

  static void Reflect(TypeBuilder<ScrollView>& t);

  RectTransform* Viewport() const;
  /// Moves the content by a distance in canvas units (+y moves it up, showing what is below).
  void ScrollBy(Vector2 canvasUnits);
  /// 0 at the top (or left) end, 1 at the bottom (or right) end, per axis; 0 when it all fits.
  Vector2 NormalizedPosition() const;
  void SetNormalizedPosition(Vector2 position);

private:
  // The content's lower-left and upper-right corners in the viewport's frame.
  void ContentBounds(Vector2& lo, Vector2& hi) const;
  void Clamp();
};

}  // namespace engine
