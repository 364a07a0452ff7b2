#pragma once
// A picture filling its rectangle: a texture (plain colour without one) tinted by `color`.

#include <memory>

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
  RIDGERUN_COMPONENT(Image, Graphic)

public:
  std::shared_ptr<Texture> texture;
  bool preserveAspect = false;  ///< fit the texture inside the rectangle keeping its proportions

  static void Reflect(TypeBuilder<Image>& t);
  void Paint(SpriteBatch& batch, const Canvas& canvas) override;
};

}  // namespace engine
