#pragma once
// A material: which shader draws with it, how it blends, its colour and main texture, and named
// float, vector, colour and texture properties ("_Exposure", "_MainTex", ...). Renderers share a
// material until one asks for its own instance (MeshRenderer::GetMaterial), which copies it.
//
// Shaders and the properties they read:
//   Lit:   "_Color", "_MainTex" (offset and scale), "_EmissionColor"; lit by the sun, the
//          ambient light and point lights, shadowed, fogged.
//   Unlit: "_Color", "_MainTex"; fogged.
//   Sky:   "_Exposure" (1.3), "_AtmosphereThickness" (1), "_SunSize" (0.04), "_SkyTint"
//          (grey), "_GroundColor": a procedural sky drawn behind everything.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/core/Vector.h"
#include "engine/render/Texture.h"
#include "engine/scene/FieldTypes.h"

namespace engine {

enum class ShaderKind { Lit, Unlit, Sky };
enum class BlendMode {
  Opaque,       ///< writes depth, no blending
  Transparent,  ///< alpha blending, drawn after opaque objects far to near, no depth writes
  Additive,     ///< adds light (flames, glows)
};

}  // namespace engine

RIDGERUN_ENUM_NAMES(engine::BlendMode, {"Opaque", engine::BlendMode::Opaque},
                    {"Transparent", engine::BlendMode::Transparent}, {"Additive", engine::BlendMode::Additive})
RIDGERUN_ENUM_NAMES(engine::ShaderKind, {"Lit", engine::ShaderKind::Lit}, {"Unlit", engine::ShaderKind::Unlit},
                    {"Sky", engine::ShaderKind::Sky})

namespace engine {

class Material {
public:
  static constexpr std::string_view kAssetKind = "Material";

  explicit Material(ShaderKind shader = ShaderKind::Lit);

  std::string name;
  ShaderKind shader = ShaderKind::Lit;
  BlendMode blend = BlendMode::Opaque;
  /// Draw both sides of every triangle.
  bool doubleSided = false;

  /// "_Color".
  Color GetColor() const { return GetColor("_Color"); }
  void SetColor(Color c) { SetColor("_Color", c); }
  /// "_MainTex"; nullptr means plain white.
  std::shared_ptr<Texture> MainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }

  void SetFloat(const std::string& property, float value) { m_floats[property] = value; }
  /// The value, or `fallback` when the property was never set.
  float GetFloat(const std::string& property, float fallback = 0.f) const;
  bool HasFloat(const std::string& property) const { return m_floats.count(property) != 0; }
  void SetVector(const std::string& property, Vector3 value) { m_vectors[property] = value; }
  Vector3 GetVector(const std::string& property, Vector3 fallback = {}) const;
  void SetColor(const std::string& property, Color value) { m_colors[property] = value; }
  Color GetColor(const std::string& property, Color fallback = Color::White()) const;
  void SetTexture(const std::string& property, std::shared_ptr<Texture> texture) {
    m_textures[property].texture = std::move(texture);
  }
  std::shared_ptr<Texture> GetTexture(const std::string& property) const;
  /// Texture coordinate offset and scale of a texture property (shifts and repeats the picture;
  /// a belt scrolls by moving its offset). Defaults (0, 0) and (1, 1).
  void SetTextureOffset(const std::string& property, Vector2 offset) { m_textures[property].offset = offset; }
  Vector2 GetTextureOffset(const std::string& property) const;
  void SetTextureScale(const std::string& property, Vector2 scale) { m_textures[property].scale = scale; }
  Vector2 GetTextureScale(const std::string& property) const;

  /// A copy with the same properties (a renderer's own instance).
  std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

  /// A lit material of one colour.
  static std::shared_ptr<Material> Lit(Color color, std::shared_ptr<Texture> texture = nullptr);
  /// The see-through look of a ghost rider: tinted, translucent, unshadowed.
  static std::shared_ptr<Material> Ghost(Color tint = {0.45f, 0.75f, 1.f, 0.35f});
  /// A procedural sky with the default exposure 1.3 and atmosphere thickness 1.
  static std::shared_ptr<Material> ProceduralSky();

private:
  struct TextureSlot {
    std::shared_ptr<Texture> texture;
    Vector2 offset{0.f, 0.f};
    Vector2 scale{1.f, 1.f};
  };
  std::map<std::string, float, std::less<>> m_floats;
  std::map<std::string, Vector3, std::less<>> m_vectors;
  std::map<std::string, Color, std::less<>> m_colors;
  std::map<std::string, TextureSlot, std::less<>> m_textures;
};

}  // namespace engine
