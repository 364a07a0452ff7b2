/*
 * Turns a UI image into quads for the sprite batch. Paint takes the rectangle's size and its
 * combined colour, builds one mapping from rectangle units through the canvas to screen pixels,
 * then either adds a single quad or hands over to PaintShape. Both routes work in the rectangle's
 * own units and leave position, turn and scale to that mapping, so rotated elements need no
 * special handling. No geometry is kept between calls.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/SpriteBatch.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Image::Reflect(TypeBuilder<Image>& t) {
  t.Field("texture", &Image::texture);
  t.Field("preserveAspect", &Image::preserveAspect);
  t.Field("shape", &Image::shape);
  t.Field("cornerRadius", &Image::cornerRadius);
  t.Field("ringWidth", &Image::ringWidth);
  t.Field("arcDegrees", &Image::arcDegrees);
  t.Field("arcStartDegrees", &Image::arcStartDegrees);
}

RIDGERUN_DEFINE_COMPONENT(Image)

namespace {

constexpr float kPi = 3.14159265358979f;
const std::array<Vector2, 4> kNoUv{Vector2{0.f, 0.f}, Vector2{0.f, 0.f}, Vector2{0.f, 0.f}, Vector2{0.f, 0.f}};

// A rounded rectangle, a ring or a triangle in the rectangle's own units (origin at its lower
// left, y up), as plain quads that never overlap, so that a see-through colour stays even.
template <class ToScreen>
void PaintShape(SpriteBatch& batch, Vector2 size, Color c, const ToScreen& screen, ImageShape shape, float corner,
                float ringWidth, float arcDegrees, float arcStartDegrees) {
  auto quad = [&](Vector2 a, Vector2 b, Vector2 d, Vector2 e) {
    batch.AddQuad({screen(a), screen(b), screen(d), screen(e)}, kNoUv, c, nullptr);
  };
  auto rect = [&](Vector2 lo, Vector2 hi) {
    // Strips without area are dropped. A 100 x 40 rectangle with corner 30 gets r = 20, so its
    // side strips would run from y = 20 to y = 20 and add nothing.
    if (hi.x > lo.x && hi.y > lo.y) quad({lo.x, hi.y}, hi, {hi.x, lo.y}, lo);
  };
  switch (shape) {
    case ImageShape::Rect: {
      const float r = std::min({corner, size.x * 0.5f, size.y * 0.5f});
      rect({r, 0.f}, {size.x - r, size.y});
      rect({0.f, r}, {r, size.y - r});
      rect({size.x - r, r}, {size.x, size.y - r});
      // Each corner a fan of thin triangles round its circle's centre.
      constexpr int kSteps = 6;
      const Vector2 centres[4] = {{size.x - r, size.y - r}, {r, size.y - r}, {r, r}, {size.x - r, r}};
      for (int k = 0; k < 4; ++k)
        for (int i = 0; i < kSteps; ++i) {
          // Corner k covers the quarter turn starting at k x 90 degrees, which is why the centres
          // run counter-clockwise from the upper right. For k = 1, i = 0 the slice spans 90 to 105
          // degrees.
          const float a0 = (static_cast<float>(k) + static_cast<float>(i) / kSteps) * kPi * 0.5f;
          const float a1 = (static_cast<float>(k) + static_cast<float>(i + 1) / kSteps) * kPi * 0.5f;
          const Vector2 o = centres[k];
          const Vector2 p0{o.x + r * std::cos(a0), o.y + r * std::sin(a0)};
          const Vector2 p1{o.x + r * std::cos(a1), o.y + r * std::sin(a1)};
          // Repeating the last point folds the quad into a triangle, as the batch takes four
          // corners.
          quad(o, p0, p1, p1);
        }
      break;
    }
    case ImageShape::Ring: {
      const Vector2 o{size.x * 0.5f, size.y * 0.5f};
      const float outer = std::min(size.x, size.y) * 0.5f;
      // A ring width of at least the outer radius brings the inner radius to 0, giving a filled
      // disc or pie slice.
      const float inner = std::max(0.f, outer - ringWidth);
      const float arc = std::clamp(arcDegrees, 0.f, 360.f) * kPi / 180.f;
      // A segment spans at most 11.25 degrees, with a minimum of three: 100 degrees gives
      // ceil(8.89) = 9 segments, 20 degrees gives 3 rather than 2.
      const int steps = std::max(3, static_cast<int>(std::ceil(arc / (kPi / 16.f))));
      const float start = arcStartDegrees * kPi / 180.f;
      for (int i = 0; i < steps; ++i) {
        const float a0 = start + arc * static_cast<float>(i) / static_cast<float>(steps);
        const float a1 = start + arc * static_cast<float>(i + 1) / static_cast<float>(steps);
        const Vector2 d0{std::cos(a0), std::sin(a0)}, d1{std::cos(a1), std::sin(a1)};
        quad(o + d0 * outer, o + d1 * outer, o + d1 * inner, o + d0 * inner);
      }
      break;
    }
    case ImageShape::Triangle:
      quad({0.f, size.y}, {size.x, size.y * 0.5f}, {size.x, size.y * 0.5f}, {0.f, 0.f});
      break;
  }
}

}  // namespace

void Image::Paint(SpriteBatch& batch, const Canvas& canvas) {
  RectTransform* rect = Rect();
  if (!rect) return;
  const Color c = DrawColor();
  if (c.a <= 0.f) return;
  const Vector2 size = rect->Size();
  Vector2 lo{0.f, 0.f}, hi = size;
  if (preserveAspect && texture && texture->Width() > 0 && texture->Height() > 0 && size.x > 0 && size.y > 0) {
    const float ta = float(texture->Width()) / float(texture->Height()), ra = size.x / size.y;
    // A texture wider than the rectangle keeps the full width and is centred vertically. A 200 x
    // 100 texture in a 100 x 100 rectangle gets h = 50 and runs from y = 25 to y = 75.
    if (ta > ra) {
      const float h = size.x / ta;
      lo.y = (size.y - h) * 0.5f;
      hi.y = lo.y + h;
    } else {
      const float w = size.y * ta;
      lo.x = (size.x - w) * 0.5f;
      hi.x = lo.x + w;
    }
  }
  const Affine2 m = rect->LocalToCanvas();
  auto screen = [&](Vector2 p) { return canvas.CanvasToScreen(m.Apply(p)); };
  // A texture takes precedence over the shape settings, so a textured image stays a plain quad
  // even with a corner radius.
  if (!texture && (shape != ImageShape::Rect || cornerRadius > 0.f)) {
    PaintShape(batch, size, c, screen, shape, cornerRadius, ringWidth, arcDegrees, arcStartDegrees);
    return;
  }
  batch.AddQuad({screen({lo.x, hi.y}), screen(hi), screen({hi.x, lo.y}), screen(lo)},
                {Vector2{0.f, 1.f}, Vector2{1.f, 1.f}, Vector2{1.f, 0.f}, Vector2{0.f, 0.f}}, c, texture);
}

}  // namespace engine
