#pragma once
// The asset loaders of the render kinds (textures, built-in meshes and materials), so content can
// name them. engine/render's RegisterTypes adds them.

namespace engine {

/// Registers the "Texture", "Mesh" and "Material" loaders with AssetLoaders.
void RegisterRenderAssetLoaders();

}  // namespace engine
