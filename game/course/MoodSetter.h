#pragma once
// A level's lighting and sky. Each time the component is enabled (for one inside a level: when
// the level is made) it sets the scene's ambient light intensity, the intensity of the light on
// the scene object tagged "Sun" (skipped when there is none) and, on the scene's sky material,
// "_Exposure" and "_AtmosphereThickness". The values stay in force, also after the level is
// gone, until another MoodSetter is enabled.

#include "engine/scene/Behaviour.h"

namespace game {

class MoodSetter : public engine::Behaviour {
  RIDGERUN_COMPONENT(MoodSetter, engine::Behaviour)

public:
  float ambientIntensity = 1.f;
  float sunIntensity = 1.f;
  float skyExposure = 1.3f;
  float atmosphereThickness = 1.f;

  static void Reflect(engine::TypeBuilder<MoodSetter>& t);

protected:
  void OnEnable() override;
};

}  // namespace game
