#pragma once
// Lights: a directional light (the sun: parallel rays along its object's +z, optionally casting
// shadows) or a point light (falls off to nothing at `range`). The scene's sun is the render
// settings' sun if set, else the brightest active directional light.

#include "engine/core/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldTypes.h"

namespace engine {

enum class LightType { Directional, Point };
enum class LightShadows { None, Hard, Soft };

}  // namespace engine

RIDGERUN_ENUM_NAMES(engine::LightType, {"Directional", engine::LightType::Directional},
                    {"Point", engine::LightType::Point})
RIDGERUN_ENUM_NAMES(engine::LightShadows, {"None", engine::LightShadows::None}, {"Hard", engine::LightShadows::Hard},
                    {"Soft", engine::LightShadows::Soft})

namespace engine {

class Light : public Component {
  RIDGERUN_COMPONENT(Light, Component)

public:
  LightType type = LightType::Directional;
  Color color = Color::White();
  float intensity = 1.f;                      ///< multiplier, >= 0
  float range = 10.f;                         ///< metres (point lights)
  LightShadows shadows = LightShadows::Soft;  ///< directional lights only
  float shadowStrength = 0.8f;                ///< 0 (no darkening) to 1 (black shadows)

  static void Reflect(TypeBuilder<Light>& t);

protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace engine
