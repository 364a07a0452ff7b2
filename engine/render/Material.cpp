/*
 * Seeds sky defaults, looks up named properties and builds ready-made materials. Each value type
 * has its own map, so one name can hold both a float and a colour. Getters use find, so reading a
 * missing name returns a fallback without adding an entry.
 */
#include "engine/render/Material.h"

namespace engine {

Material::Material(ShaderKind s) : shader(s) {
  // Applied only at construction: assigning Sky to `shader` later leaves these properties unset.
  if (s == ShaderKind::Sky) {
    SetFloat("_Exposure", 1.3f);
    SetFloat("_AtmosphereThickness", 1.f);
    SetFloat("_SunSize", 0.04f);
    SetColor("_SkyTint", {0.5f, 0.5f, 0.5f, 1.f});
    SetColor("_GroundColor", {0.37f, 0.35f, 0.34f, 1.f});
  }
}

float Material::GetFloat(const std::string& property, float fallback) const {
  auto it = m_floats.find(property);
  return it == m_floats.end() ? fallback : it->second;
}

Vector3 Material::GetVector(const std::string& property, Vector3 fallback) const {
  auto it = m_vectors.find(property);
  return it == m_vectors.end() ? fallback : it->second;
}

Color Material::GetColor(const std::string& property, Color fallback) const {
  auto it = m_colors.find(property);
  return it == m_colors.end() ? fallback : it->second;
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& property) const {
  auto it = m_textures.find(property);
  // Can be null even for an existing slot, since setting just an offset or scale creates one.
  return it == m_textures.end() ? nullptr : it->second.texture;
}

Vector2 Material::GetTextureOffset(const std::string& property) const {
  auto it = m_textures.find(property);
  return it == m_textures.end() ? Vector2{0.f, 0.f} : it->second.offset;
}

Vector2 Material::GetTextureScale(const std::string& property) const {
  auto it = m_textures.find(property);
  return it == m_textures.end() ? Vector2{1.f, 1.f} : it->second.scale;
}

std::shared_ptr<Material> Material::Lit(Color color, std::shared_ptr<Texture> texture) {
  auto m = std::make_shared<Material>(ShaderKind::Lit);
  m->SetColor(color);
  if (texture) m->SetMainTexture(std::move(texture));
  // Decided once: alpha 0.35 gives Transparent, 1 stays Opaque, and a later SetColor leaves the
  // blend mode unchanged.
  if (color.a < 1.f) m->blend = BlendMode::Transparent;
  return m;
}

std::shared_ptr<Material> Material::Ghost(Color tint) {
  auto m = std::make_shared<Material>(ShaderKind::Lit);
  m->name = "Ghost";
  m->SetColor(tint);
  // Emission is 15% of the tint, so the default blue of 1 gives 0.15.
  m->SetColor("_EmissionColor", {tint.r * 0.15f, tint.g * 0.15f, tint.b * 0.15f, 1.f});
  m->blend = BlendMode::Transparent;
  m->doubleSided = true;  // the far side shows through
  return m;
}

std::shared_ptr<Material> Material::ProceduralSky() {
  auto m = std::make_shared<Material>(ShaderKind::Sky);
  m->name = "Sky";
  return m;
}

}  // namespace engine
