#pragma once
// An RGBA8 picture in memory, top row first: what a screenshot reads back and what a PNG holds.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Color.h"

namespace engine {

struct PixelImage {
  int width = 0;              ///< pixels
  int height = 0;             ///< pixels
  std::vector<uint8_t> rgba;  ///< width * height * 4 bytes, row 0 is the top of the picture

  bool Empty() const { return width <= 0 || height <= 0 || rgba.empty(); }
  /// Colour of one pixel (x from the left, y from the top); opaque black outside the picture.
  Color At(int x, int y) const;
  /// Mean colour of the pixels in [x0, x1) x [y0, y1), clipped to the picture.
  Color Average(int x0, int y0, int x1, int y1) const;

  /// Writes the picture as a PNG file. On failure returns false and sets `error` to one line
  /// naming the file and what to do.
  [[nodiscard]] bool WritePng(const std::string& path, std::string& error) const;
  /// Reads a PNG (or any format stb_image knows) as RGBA8; false and `error` on failure.
  [[nodiscard]] static bool ReadFile(const std::string& path, PixelImage& out, std::string& error);
};

}  // namespace engine
