/*
 * Fills, edits and samples an RGBA8 picture held in main memory, and lets its pixels be made late
 * or dropped and remade. SetPixel and GetPixel go through Paint() first, which restores released
 * pixels and then runs a pending painting. SetPixels ends both arrangements and marks the picture
 * changed, whereas SetPixel leaves that to the caller.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/platform/PixelImage.h"

namespace engine {
namespace {
uint8_t Byte(float v) { return uint8_t(std::lround(Mathf::Clamp01(v) * 255.f)); }
}  // namespace

Texture::Texture(int width, int height, Color fill) {
  m_width = std::max(width, 1);
  m_height = std::max(height, 1);
  m_pixels.resize(size_t(m_width) * m_height * 4);
  for (size_t i = 0; i < m_pixels.size(); i += 4) {
    m_pixels[i] = Byte(fill.r);
    m_pixels[i + 1] = Byte(fill.g);
    m_pixels[i + 2] = Byte(fill.b);
    m_pixels[i + 3] = Byte(fill.a);
  }
}

void Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
  m_width = std::max(width, 0);
  m_height = std::max(height, 0);
  // Short data is padded with 255, so missing pixels come out opaque white; extra bytes are cut.
  rgba.resize(size_t(m_width) * m_height * 4, 255);
  m_pixels = std::move(rgba);
  m_paint = nullptr;
  m_repaint = nullptr;
  m_released = false;
  MarkChanged();
}

void Texture::PixelsUploaded() const {
  if (!m_repaint || m_paint) return;
  m_pixels.clear();
  // clear() alone keeps the capacity, so the memory would stay taken.
  m_pixels.shrink_to_fit();
  m_released = true;
}

void Texture::Paint() const {
  if (m_released && m_repaint) {
    // Made again as they were; the GPU copy (if any) is still current, so no version change.
    m_pixels = m_repaint();
    m_pixels.resize(size_t(m_width) * m_height * 4, 255);
    m_released = false;
  }
  if (!m_paint) return;
  // Taken first: the painting may read the pixels.
  const std::function<void(Texture&)> paint = std::move(m_paint);
  // A moved-from std::function may still hold a target; without this reset, SetPixel inside the
  // painting would call Paint() and could start it again.
  m_paint = nullptr;
  paint(const_cast<Texture&>(*this));
}

void Texture::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  // Must come before the pointer is taken: a released texture has an empty vector, and painting
  // may reallocate it.
  Paint();
  uint8_t* p = &m_pixels[(size_t(y) * m_width + x) * 4];
  p[0] = Byte(c.r);
  p[1] = Byte(c.g);
  p[2] = Byte(c.b);
  p[3] = Byte(c.a);
}

Color Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return Color::Clear();
  Paint();
  const uint8_t* p = &m_pixels[(size_t(y) * m_width + x) * 4];
  return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

std::shared_ptr<Texture> Texture::Load(const std::string& path, std::string& error) {
  PixelImage image;
  if (!PixelImage::ReadFile(path, image, error)) return nullptr;
  auto t = std::make_shared<Texture>();
  t->name = path;
  t->SetPixels(image.width, image.height, std::move(image.rgba));
  return t;
}

std::shared_ptr<Texture> Texture::Solid(Color c) {
  auto t = std::make_shared<Texture>(1, 1, c);
  t->name = "Solid";
  t->mipmaps = false;
  return t;
}

std::shared_ptr<Texture> Texture::Checker(int size, int cells, Color a, Color b) {
  size = std::max(size, 2);
  cells = std::clamp(cells, 1, size);
  auto t = std::make_shared<Texture>(size, size, a);
  t->name = "Checker";
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (((x * cells / size) + (y * cells / size)) % 2) t->SetPixel(x, y, b);
  return t;
}

std::shared_ptr<Texture> Texture::SoftDot(int size) {
  size = std::max(size, 4);
  auto t = std::make_shared<Texture>(size, size, Color::Clear());
  t->name = "SoftDot";
  t->wrap = Wrap::Clamp;
  const float c = (size - 1) * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float d = std::hypot(x - c, y - c) / c;
      const float a = Mathf::Clamp01(1.f - d);
      // Smoothstep of the falloff: a = 0.5 stays 0.5, while a = 0.25 drops to about 0.16, easing
      // the rim out.
      t->SetPixel(x, y, {1.f, 1.f, 1.f, a * a * (3.f - 2.f * a)});
    }
  return t;
}

}  // namespace engine
