/*
 * Gathers quads into one vertex list and one index list, and divides the indices into commands,
 * each drawable with one texture and one clip rectangle. A new quad is compared only with the last
 * command, so quads keep the order they were added in. The top of the clip stack is recorded in
 * the command; the vertices themselves are not cut.
 */
#include "engine/render/SpriteBatch.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/render/Texture.h"

namespace engine {

// Red lands in the lowest byte: (1, 0.5, 0, 1) gives 0xff0080ff, as 127.5 rounds up to 128.
uint32_t PackColor(Color c) {
  const auto b = [](float v) { return uint32_t(std::lround(Mathf::Clamp01(v) * 255.f)); };
  return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

void SpriteBatch::Clear() {
  m_vertices.clear();
  m_indices.clear();
  m_commands.clear();
  m_clips.clear();
}

// The top entry is already the overlap of the whole stack, so one intersection is enough. Inside
// {0, 0, 100, 100}, {80, 20, 50, 50} becomes {80, 20, 20, 50}. Disjoint rectangles end with zero
// width or height, and AddQuad then drops its quads.
void SpriteBatch::PushClip(PixelRect r) {
  if (!m_clips.empty()) {
    const PixelRect& o = m_clips.back();
    const float x0 = std::max(r.x, o.x), y0 = std::max(r.y, o.y);
    const float x1 = std::min(r.x + r.width, o.x + o.width), y1 = std::min(r.y + r.height, o.y + o.height);
    r = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
  }
  m_clips.push_back(r);
}

void SpriteBatch::PopClip() {
  if (!m_clips.empty()) m_clips.pop_back();
}

void SpriteBatch::AddQuad(const std::array<Vector2, 4>& corners, const std::array<Vector2, 4>& uvs, Color color,
                          const std::shared_ptr<Texture>& texture) {
  if (color.a <= 0.f) return;
  const bool clipped = !m_clips.empty();
  if (clipped && (m_clips.back().width <= 0.f || m_clips.back().height <= 0.f)) return;
  auto sameClip = [&](const Command& c) {
    if (c.clipped != clipped) return false;
    if (!clipped) return true;
    const PixelRect& r = m_clips.back();
    return c.clip.x == r.x && c.clip.y == r.y && c.clip.width == r.width && c.clip.height == r.height;
  };
  Command* run = !m_commands.empty() && sameClip(m_commands.back()) ? &m_commands.back() : nullptr;
  if (run) {
    if (!texture) {
      // A plain quad can't join a texture that has no white texel, since it would be tinted by the
      // picture.
      if (run->texture && !run->texture->hasWhiteTexel) run = nullptr;
    } else if (run->texture != texture) {
      if (!run->texture && texture->hasWhiteTexel) {
        // A run of plain quads takes this texture: point them at its white texel.
        run->texture = texture;
        // The run is the last command, so its vertices reach to the end of the list.
        for (size_t v = run->firstVertex; v < m_vertices.size(); ++v) {
          m_vertices[v].u = texture->whiteTexel.x;
          m_vertices[v].v = texture->whiteTexel.y;
        }
      } else {
        run = nullptr;
      }
    }
  }
  if (!run) {
    Command c;
    c.texture = texture;
    c.clipped = clipped;
    if (clipped) c.clip = m_clips.back();
    c.firstIndex = uint32_t(m_indices.size());
    c.firstVertex = uint32_t(m_vertices.size());
    m_commands.push_back(std::move(c));
    run = &m_commands.back();
  }
  const Vector2 white = run->texture ? run->texture->whiteTexel : Vector2{0.5f, 0.5f};
  const uint32_t base = uint32_t(m_vertices.size());
  const uint32_t rgba = PackColor(color);
  for (int i = 0; i < 4; ++i) {
    const Vector2 uv = texture ? uvs[size_t(i)] : white;
    m_vertices.push_back({corners[size_t(i)].x, corners[size_t(i)].y, uv.x, uv.y, rgba});
  }
  // Indices count from the start of the whole vertex list, not from the command's firstVertex.
  m_indices.insert(m_indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  run->indexCount += 6;
}

void SpriteBatch::AddRect(PixelRect r, Color color, const std::shared_ptr<Texture>& texture) {
  AddQuad({Vector2{r.x, r.y}, Vector2{r.x + r.width, r.y}, Vector2{r.x + r.width, r.y + r.height},
           Vector2{r.x, r.y + r.height}},
          {Vector2{0.f, 1.f}, Vector2{1.f, 1.f}, Vector2{1.f, 0.f}, Vector2{0.f, 0.f}}, color, texture);
}

}  // namespace engine
