/*
 * Copies four reflected numbers into state shared by the whole scene when the component is
 * enabled. The old values are not kept, so there is nothing to go back to.
 */
#include "game/course/MoodSetter.h"

#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace game {

void MoodSetter::Reflect(engine::TypeBuilder<MoodSetter>& t) {
  t.Field("ambientIntensity", &MoodSetter::ambientIntensity);
  t.Field("sunIntensity", &MoodSetter::sunIntensity);
  t.Field("skyExposure", &MoodSetter::skyExposure);
  t.Field("atmosphereThickness", &MoodSetter::atmosphereThickness);
}

RIDGERUN_DEFINE_COMPONENT(MoodSetter)

void MoodSetter::OnEnable() {
  engine::Scene* scene = GetScene();
  if (!scene) return;
  // Bound by reference, so that the write below reaches the renderer's own settings and not a
  // copy.
  engine::RenderSettings& settings = scene->GetOrAddSystem<engine::Renderer>().Settings();
  settings.ambientIntensity = ambientIntensity;
  if (engine::GameObject* sun = scene->FindWithTag("Sun"))
    if (auto* light = sun->GetComponent<engine::Light>()) light->intensity = sunIntensity;
  // The material object itself is changed, so whatever else uses it shows the new values too.
  if (engine::Material* sky = settings.skybox.get()) {
    sky->SetFloat("_Exposure", skyExposure);
    sky->SetFloat("_AtmosphereThickness", atmosphereThickness);
  }
}

}  // namespace game
