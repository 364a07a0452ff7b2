// The component types of engine/render/, added to the registry when a program starts (the module
// order is in docs/architecture.md). A new component of this folder: RIDGERUN_DEFINE_COMPONENT
// in its .cpp, its header below, and one line in RegisterTypes.
#include "engine/render/Animation.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderAssets.h"
#include "engine/scene/Reflect.h"

namespace engine::render {

void RegisterTypes(engine::TypeRegistry& types) {
  types.Add<Animation>();
  types.Add<Camera>();
  types.Add<Light>();
  types.Add<MeshRenderer>();
  types.Add<ParticleSystem>();
  // Content names textures, meshes and materials through these loaders.
  RegisterRenderAssetLoaders();
}

}  // namespace engine::render
