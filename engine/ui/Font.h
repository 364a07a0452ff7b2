#pragma once
// TrueType fonts through stb_truetype, with one glyph atlas per pixel size made on first use
// (Latin-1: codepoints 32 to 255; anything else draws as '?'). Fonts are found by name in the
// packaged DejaVu folder ("DejaVuSans", "DejaVuSans-Bold") or by file path.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

class Font {
public:
  struct Glyph {
    float advance = 0.f;                           ///< pixels
    float x0 = 0.f, y0 = 0.f, x1 = 0.f, y1 = 0.f;  ///< quad from the pen on the baseline, pixels, y down
    float u0 = 0.f, v0 = 0.f, u1 = 0.f, v1 = 0.f;  ///< atlas texture coordinates (v up)
  };
  struct Atlas {
    int pixelSize = 0;
    std::shared_ptr<Texture> texture;  ///< white, coverage in alpha
    std::vector<Glyph> glyphs;         ///< codepoints 32..255
  };

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  /// A font by name or path, loaded once and kept. An unknown name logs a warning and gives the
  /// default font; nullptr only when no font file can be read at all.
  static std::shared_ptr<Font> Get(std::string_view nameOrPath);
  /// The default UI font (DejaVu Sans).
  static std::shared_ptr<Font> Default() { return Get("DejaVuSans"); }
  /// Reads a font file; nullptr and `error` naming the file on failure.
  static std::shared_ptr<Font> Load(const std::string& path, std::string& error);

  /// Line metrics at a pixel size: ascent above the baseline, descent below it (positive),
  /// and the distance between baselines.
  float Ascent(float pixelSize) const;
  float Descent(float pixelSize) const;
  float LineHeight(float pixelSize) const;
  /// Advance of one codepoint plus kerning toward the next (0 for none), in pixels.
  float Advance(uint32_t codepoint, uint32_t next, float pixelSize) const;
  /// Width of one line of text in pixels (no line breaks).
  float MeasureLine(std::string_view utf8, float pixelSize) const;
  /// The atlas for a pixel size (clamped to 4..200), made on first use.
  const Atlas& AtlasFor(int pixelSize);

private:
  Font() = default;
  struct Impl;
  std::unique_ptr<Impl> m_impl;
  std::map<int, Atlas> m_atlases;
};

/// Decodes UTF-8 into codepoints; invalid bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

}  // namespace engine
