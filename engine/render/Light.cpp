/*
 * Publishes a light's fields by name for reflection and ties its lifetime to the renderer: Awake
 * attaches the light and OnDestroy detaches it, so the calls must stay paired.
 */
#include "engine/render/Light.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace engine {

void Light::Reflect(TypeBuilder<Light>& t) {
  t.Field("type", &Light::type);
  t.Field("color", &Light::color);
  t.Field("intensity", &Light::intensity);
  t.Field("range", &Light::range);
  t.Field("shadows", &Light::shadows);
  t.Field("shadowStrength", &Light::shadowStrength);
}

RIDGERUN_DEFINE_COMPONENT(Light)

void Light::Awake() { Renderer::Attach(*this); }
void Light::OnDestroy() { Renderer::Detach(*this); }

}  // namespace engine
