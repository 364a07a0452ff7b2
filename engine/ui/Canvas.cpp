/*
 * Converts between screen pixels and canvas units. ScreenSize supplies the pixels, ScaleFactor
 * derives pixels per unit from them, and the size and point conversions divide or multiply by that
 * factor. Nothing is cached here, so a resized screen or an edited field counts from the next
 * call.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
  t.Field("scaleMode", &Canvas::scaleMode);
  t.Field("referenceResolution", &Canvas::referenceResolution);
  t.Field("screenMatchMode", &Canvas::screenMatchMode);
  t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
  t.Field("scaleFactor", &Canvas::scaleFactor);
  t.Field("sortingOrder", &Canvas::sortingOrder);
}

RIDGERUN_DEFINE_COMPONENT(Canvas)

void Canvas::Awake() { UiSystem::Attach(*this); }
void Canvas::OnDestroy() { UiSystem::Detach(*this); }

Vector2 Canvas::ScreenSize() const {
  Scene* s = GetScene();
  if (Renderer* r = Renderer::Of(s)) return r->ScreenSize();
  return s ? s->Input().ScreenSize() : Vector2{1280.f, 720.f};
}

float Canvas::ScaleFactor() const {
  if (scaleMode == CanvasScaleMode::ConstantPixelSize)
    return std::isfinite(scaleFactor) && scaleFactor > 1e-3f ? scaleFactor : 1.f;
  const Vector2 screen = ScreenSize();
  // An empty screen or reference falls back to 1: a zero scale would make CanvasSize and
  // ScreenToCanvas divide by zero.
  if (referenceResolution.x <= 0.f || referenceResolution.y <= 0.f || screen.x <= 0.f || screen.y <= 0.f) return 1.f;
  const float sx = screen.x / referenceResolution.x, sy = screen.y / referenceResolution.y;
  if (screenMatchMode == CanvasMatchMode::Expand) return std::min(sx, sy);
  if (screenMatchMode == CanvasMatchMode::Shrink) return std::max(sx, sy);
  // Blend in log space, so halving one side and doubling the other gives 1 at a match of 0.5.
  const float w = std::log2(sx), h = std::log2(sy);
  // A 2560x720 screen against 1280x720 has logs 1 and 0; a match of 0.5 blends them to 0.5, a
  // factor of about 1.41.
  return std::exp2(Mathf::LerpUnclamped(w, h, Mathf::Clamp01(matchWidthOrHeight)));
}

Vector2 Canvas::CanvasSize() const {
  const Vector2 screen = ScreenSize();
  const float s = ScaleFactor();
  return {screen.x / s, screen.y / s};
}

// The y axis flips here: on a 1440-pixel-high screen at factor 2, canvas (100, 50) becomes pixel
// (200, 1340).
Vector2 Canvas::CanvasToScreen(Vector2 p) const {
  const float s = ScaleFactor();
  return {p.x * s, ScreenSize().y - p.y * s};
}

Vector2 Canvas::ScreenToCanvas(Vector2 px) const {
  const float s = ScaleFactor();
  return {px.x / s, (ScreenSize().y - px.y) / s};
}

}  // namespace engine
