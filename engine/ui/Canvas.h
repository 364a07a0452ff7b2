#pragma once
// The root of a user interface drawn over the screen. Its canvas units are screen pixels
// divided by a scale factor: constant (ConstantPixelSize, `scaleFactor`) or following the
// screen so that a layout made for `referenceResolution` keeps its proportions
// (ScaleWithScreenSize: matches width, height or a blend by `matchWidthOrHeight`, 0 = width;
// or, with `screenMatchMode` Expand, the smaller of the two scales, so that the whole reference
// layout fits any shape of screen, phone or tablet, and the extra room is added on the longer
// side; Shrink takes the larger, filling the screen and cutting the rest).
// Canvases draw after the 3-D scene, lowest `sortingOrder` first.

#include "engine/core/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldTypes.h"

namespace engine {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class CanvasMatchMode { MatchWidthOrHeight, Expand, Shrink };

}  // namespace engine

RIDGERUN_ENUM_NAMES(engine::CanvasScaleMode, {"ConstantPixelSize", engine::CanvasScaleMode::ConstantPixelSize},
                    {"ScaleWithScreenSize", engine::CanvasScaleMode::ScaleWithScreenSize})
RIDGERUN_ENUM_NAMES(engine::CanvasMatchMode, {"MatchWidthOrHeight", engine::CanvasMatchMode::MatchWidthOrHeight},
                    {"Expand", engine::CanvasMatchMode::Expand}, {"Shrink", engine::CanvasMatchMode::Shrink})

namespace engine {

class Canvas : public Component {
  RIDGERUN_COMPONENT(Canvas, Component)

public:
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1280.f, 720.f};  ///< canvas units the layout is made for
  CanvasMatchMode screenMatchMode = CanvasMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0.5f;  ///< 0: match width, 1: match height
  float scaleFactor = 1.f;          ///< ConstantPixelSize: pixels per canvas unit
  int sortingOrder = 0;

  static void Reflect(TypeBuilder<Canvas>& t);

  /// Screen size in pixels (the platform's drawable, else the scene's input screen size).
  Vector2 ScreenSize() const;
  /// Pixels per canvas unit now (> 0).
  float ScaleFactor() const;
  /// The canvas size in canvas units.
  Vector2 CanvasSize() const;
  /// Canvas units (lower-left origin, y up) to screen pixels (top-left origin, y down) and back.
  Vector2 CanvasToScreen(Vector2 canvasPoint) const;
  Vector2 ScreenToCanvas(Vector2 pixel) const;

protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace engine
