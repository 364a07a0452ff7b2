#pragma once
// The renderer's shader stages. Each stage is a file of engine/render/shaders, built into the
// program (cmake/EmbedShaders.cmake). Stages are written once, to what GLSL 3.30 and GLSL ES 3.00
// share, without a version line: GlRenderer puts the profile's header (Profile.gl.glsl or
// Profile.es.glsl) and any variant defines in front. The test suite validates every stage with
// glslangValidator for both profiles (scripts/check-shaders.sh).

#include <string_view>
#include <vector>

namespace engine::shaders {

struct ShaderFile {
  std::string_view name;  ///< file name in engine/render/shaders, "Lit.vert"
  std::string_view text;
};

/// Every shader file, by name.
const std::vector<ShaderFile>& Files();

/// The text of the shader file `name`; empty when there is none (the stage then fails to compile
/// with a message naming it).
inline std::string_view Source(std::string_view name) {
  for (const ShaderFile& f : Files())
    if (f.name == name) return f.text;
  return {};
}

}  // namespace engine::shaders
