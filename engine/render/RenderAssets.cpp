// Asset loaders for the render kinds, so content can name them:
//   "texture": "belt.png"          a picture file found in the content folders;
//   "mesh": "Cube"                 a built-in shape (Cube, Sphere, Cylinder, Capsule, Plane, Quad);
//   "materials": ["Ghost"]         a built-in material (Default, Ghost, Sky, Unlit).

#include "engine/render/RenderAssets.h"

#include <string>

#include "engine/content/AssetLoaders.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

std::shared_ptr<Mesh> BuiltInMesh(const std::string& name) {
  if (name == "Cube" || name == "Box") return Mesh::Box();
  if (name == "Sphere") return Mesh::Sphere();
  if (name == "Cylinder") return Mesh::Cylinder();
  if (name == "Capsule") return Mesh::Capsule();
  if (name == "Plane") return Mesh::Plane();
  if (name == "Quad") return Mesh::Quad();
  return nullptr;
}

std::shared_ptr<Material> BuiltInMaterial(const std::string& name) {
  if (name == "Default") return Material::Lit(Color::White());
  if (name == "Ghost") return Material::Ghost();
  if (name == "Sky") return Material::ProceduralSky();
  if (name == "Unlit") return std::make_shared<Material>(ShaderKind::Unlit);
  return nullptr;
}

}  // namespace

void RegisterRenderAssetLoaders() {
  AssetLoaders::Register<Texture>({".png", ".jpg", ".jpeg"}, [](const AssetRequest& r, std::string& error) {
    return Texture::Load(r.path.string(), error);
  });
  AssetLoaders::Register<Mesh>({}, [](const AssetRequest& r, std::string& error) {
    auto m = BuiltInMesh(r.name);
    if (!m) error = "'" + r.name + "' is not a built-in mesh (Cube, Sphere, Cylinder, Capsule, Plane, Quad)";
    return m;
  });
  AssetLoaders::Register<Material>({}, [](const AssetRequest& r, std::string& error) {
    auto m = BuiltInMaterial(r.name);
    if (!m) error = "'" + r.name + "' is not a built-in material (Default, Ghost, Sky, Unlit)";
    return m;
  });
}

}  // namespace engine
