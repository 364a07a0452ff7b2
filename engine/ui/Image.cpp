/*
 * Paints the element's rectangle as a single quad, taking its corners from local units through the
 * canvas to screen pixels.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/render/SpriteBatch.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Image::Reflect(TypeBuilder<Image>& t) {
  t.Field("texture", &Image::texture);
  t.Field("preserveAspect", &Image::preserveAspect);
}

RIDGERUN_DEFINE_COMPONENT(Image)

void Image::Paint(SpriteBatch& batch, const Canvas& canvas) {
  RectTransform* rect = Rect();
  if (!rect) return;
  const Color c = DrawColor();
  if (c.a <= 0.f) return;
  const Vector2 size = rect->Size();
  Vector2 lo{0.f, 0.f}, hi = size;
  if (preserveAspect && texture && texture->Width() > 0 && texture->Height() > 0 && size.x > 0 && size.y > 0) {
    const float ta = float(texture->Width()) / float(texture->Height()), ra = size.x / size.y;
    // A 200 x 100 texture in a 100 x 100 rectangle gives ta 2 and ra 1: the full width is kept, h
    // is 50 and lo.y is 25, which leaves equal bands above and below.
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
  // Positions and texture coordinates must stay in the same order, top-left first and then
  // clockwise; local y and v both point up, so the picture is upright.
  batch.AddQuad({screen({lo.x, hi.y}), screen(hi), screen({hi.x, lo.y}), screen(lo)},
                {Vector2{0.f, 1.f}, Vector2{1.f, 1.f}, Vector2{1.f, 0.f}, Vector2{0.f, 0.f}}, c, texture);
}

}  // namespace engine
