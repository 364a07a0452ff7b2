#pragma once
// A picture filling its rectangle: a texture (plain colour without one) tinted by `color`.
// Without a texture it can also be drawn as a shape of that colour: a rectangle with rounded
// corners (`cornerRadius`), a ring or an arc of one (`Ring`: the icon of a restart button), or a
// triangle pointing along the rectangle's +x (an arrowhead, a play sign). Shapes are made of the
// same plain quads, so they share the interface's draw call.

#include <memory>

#include "engine/render/Texture.h"
#include "engine/scene/FieldTypes.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class ImageShape { Rect, Ring, Triangle };

}  // namespace engine

RIDGERUN_ENUM_NAMES(engine::ImageShape, {"Rect", engine::ImageShape::Rect}, {"Ring", engine::ImageShape::Ring},
                    {"Triangle", engine::ImageShape::Triangle})

namespace engine {

class Image : public Graphic {
  RIDGERUN_COMPONENT(Image, Graphic)

public:
  std::shared_ptr<Texture> texture;
  bool preserveAspect = false;          ///< fit the texture inside the rectangle keeping its proportions
  ImageShape shape = ImageShape::Rect;  ///< without a texture
  float cornerRadius = 0.f;             ///< Rect: canvas units, at most half the shorter side
  float ringWidth = 8.f;                ///< Ring: thickness, canvas units
  float arcDegrees = 360.f;             ///< Ring: how much of the ring is drawn, counter-clockwise
  float arcStartDegrees = 0.f;          ///< Ring: where it starts, from the rectangle's +x

  static void Reflect(TypeBuilder<Image>& t);
  void Paint(SpriteBatch& batch, const Canvas& canvas) override;
};

}  // namespace engine
