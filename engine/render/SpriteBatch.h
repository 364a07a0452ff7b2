#pragma once
// Screen-space quads for the user interface, gathered each frame and drawn after the scene in as
// few draws as the textures and clip rectangles allow. Positions are pixels from the top-left
// corner of the screen, y down.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector.h"

namespace engine {

class Texture;

struct SpriteVertex {
  float x = 0.f, y = 0.f;  ///< pixels
  float u = 0.f, v = 0.f;
  uint32_t rgba = 0xffffffffu;  ///< bytes r, g, b, a in memory order
};

struct PixelRect {
  float x = 0.f, y = 0.f, width = 0.f, height = 0.f;  ///< pixels, top-left origin
};

class SpriteBatch {
public:
  struct Command {
    std::shared_ptr<Texture> texture;  ///< the run's texture; nullptr when every quad is plain
    bool clipped = false;
    PixelRect clip;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    uint32_t firstVertex = 0;
  };

  void Clear();
  /// A quad with corners in the order top-left, top-right, bottom-right, bottom-left and the
  /// matching texture coordinates; without a texture it is a plain colour, drawn from a white
  /// texel (of the run's texture when it has one, so it shares the draw). Fully transparent
  /// quads are skipped.
  void AddQuad(const std::array<Vector2, 4>& corners, const std::array<Vector2, 4>& uvs, Color color,
               const std::shared_ptr<Texture>& texture);
  /// An axis-aligned quad; uv (0, 1) at the top-left, (1, 0) at the bottom-right.
  void AddRect(PixelRect rect, Color color, const std::shared_ptr<Texture>& texture = nullptr);
  /// Later quads are cut to `rect` (intersected with any clip already in force) until PopClip.
  void PushClip(PixelRect rect);
  void PopClip();

  const std::vector<SpriteVertex>& Vertices() const { return m_vertices; }
  const std::vector<uint32_t>& Indices() const { return m_indices; }
  const std::vector<Command>& Commands() const { return m_commands; }
  size_t QuadCount() const { return m_vertices.size() / 4; }

private:
  std::vector<SpriteVertex> m_vertices;
  std::vector<uint32_t> m_indices;
  std::vector<Command> m_commands;
  std::vector<PixelRect> m_clips;
};

/// Packs a colour as the bytes r, g, b, a (components clamped to [0, 1]).
uint32_t PackColor(Color c);

}  // namespace engine
