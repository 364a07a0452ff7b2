#pragma once
// RGBA8 textures kept on the CPU and mirrored to the GPU when drawn. Row 0 is the top of the
// picture; texture coordinate v = 0 is the bottom, as in most content tools.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector.h"
#include "engine/render/GpuResource.h"

namespace engine {

class Texture : public GpuResource {
public:
  static constexpr std::string_view kAssetKind = "Texture";
  enum class Filter { Nearest, Linear };
  enum class Wrap { Repeat, Clamp };

  Texture() = default;
  Texture(int width, int height, Color fill = Color::White());

  std::string name;
  Filter filter = Filter::Linear;
  Wrap wrap = Wrap::Repeat;
  bool mipmaps = true;
  /// A texture coordinate where the picture is opaque white, if it has one (font atlases do):
  /// plain interface quads then share the texture's draws.
  bool hasWhiteTexel = false;
  Vector2 whiteTexel{0.f, 0.f};
  /// Every pixel is white but for its alpha (font atlases): the GPU copy keeps that one byte a
  /// pixel, sampled as white with that alpha, a quarter of the memory (a software renderer's
  /// textures are main memory too).
  bool whiteWithAlpha = false;

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  /// The pixels (painted first when a painting is pending, see PaintLater).
  const std::vector<uint8_t>& Pixels() const {
    Paint();
    return m_pixels;
  }
  /// Replaces the pixels (width * height * 4 bytes, top row first).
  void SetPixels(int width, int height, std::vector<uint8_t> rgba);
  void SetPixel(int x, int y, Color c);
  Color GetPixel(int x, int y) const;
  /// Call after SetPixel edits so the GPU copy is refreshed.
  void Apply() { MarkChanged(); }
  /// The picture has changed and `paint` (with SetPixel, no Apply needed) makes it: it runs when
  /// the pixels are next read or drawn, once, so a picture that changes every frame costs nothing
  /// while nobody draws it (off screen, or with no screen at all). A later call replaces a
  /// painting still pending; SetPixels drops it.
  void PaintLater(std::function<void(Texture&)> paint) {
    m_paint = std::move(paint);
    MarkChanged();
  }
  /// Runs the pending painting, if any, or makes the pixels again when only the GPU holds them.
  void Paint() const;
  /// Keeps the picture on the GPU only: once uploaded, the pixels leave main memory and `repaint`
  /// (which gives Width() x Height() x 4 bytes) makes them again whenever they are needed: read,
  /// or uploaded again after the GPU copies were dropped. For big pictures that are cheap to make
  /// again (font atlases); SetPixels ends it.
  void KeepOnGpuOnly(std::function<std::vector<uint8_t>()> repaint) { m_repaint = std::move(repaint); }
  /// The GL backend has uploaded the pixels: a texture kept on the GPU only lets them go.
  void PixelsUploaded() const;
  /// Whether the pixels are in main memory now.
  bool HoldsPixels() const { return !m_released; }

  /// Reads a PNG or JPEG file; nullptr with `error` naming the file on failure.
  static std::shared_ptr<Texture> Load(const std::string& path, std::string& error);
  static std::shared_ptr<Texture> Solid(Color c);
  /// A checkerboard of `cells` x `cells` squares (belts, test floors).
  static std::shared_ptr<Texture> Checker(int size, int cells, Color a, Color b);
  /// A soft round spot, white with alpha falling to 0 at the edge (particles).
  static std::shared_ptr<Texture> SoftDot(int size = 64);

private:
  int m_width = 0;
  int m_height = 0;
  mutable std::vector<uint8_t> m_pixels;
  mutable std::function<void(Texture&)> m_paint;
  std::function<std::vector<uint8_t>()> m_repaint;
  mutable bool m_released = false;  // uploaded and dropped from main memory (m_repaint remakes them)
};

}  // namespace engine
