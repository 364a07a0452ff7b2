#pragma once
// A text drawn in its rectangle with a TrueType font: colour, size in canvas units, one of nine
// alignments, line spacing, and line breaks ("\n") plus word wrapping at the rectangle's width.

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

}  // namespace engine

RIDGERUN_ENUM_NAMES(
    engine::TextAlignment, {"UpperLeft", engine::TextAlignment::UpperLeft},
    {"UpperCenter", engine::TextAlignment::UpperCenter}, {"UpperRight", engine::TextAlignment::UpperRight},
    {"MiddleLeft", engine::TextAlignment::MiddleLeft}, {"MiddleCenter", engine::TextAlignment::MiddleCenter},
    {"MiddleRight", engine::TextAlignment::MiddleRight}, {"LowerLeft", engine::TextAlignment::LowerLeft},
    {"LowerCenter", engine::TextAlignment::LowerCenter}, {"LowerRight", engine::TextAlignment::LowerRight})

namespace engine {

class TextLabel : public Graphic {
  RIDGERUN_COMPONENT(TextLabel, Graphic)

public:
  std::string text;
  std::string font = "DejaVuSans";  ///< a DejaVu name or a font file path
  float fontSize = 14.f;            ///< canvas units (pixels at scale 1)
  TextAlignment alignment = TextAlignment::UpperLeft;
  float lineSpacing = 1.f;  ///< multiple of the font's line height
  bool wrap = true;         ///< break lines at the rectangle's width
  /// A ring of `outlineColor` this wide around every glyph (canvas units; 0: none), so that a
  /// label drawn over the scene reads whatever is behind it: light sand, snow or sky.
  float outline = 0.f;
  Color outlineColor{0.f, 0.f, 0.f, 1.f};

  static void Reflect(TypeBuilder<TextLabel>& t);

  const std::string& GetText() const { return text; }
  void SetText(std::string value) { text = std::move(value); }

  /// The lines as they are drawn now (after line breaks and wrapping).
  std::vector<std::string> Lines() const;
  /// Lines of `text` at `pixelSize`, wrapped at `maxWidth` pixels (<= 0: no wrapping).
  static std::vector<std::string> BreakLines(const Font& font, const std::string& text, float pixelSize,
                                             float maxWidth);

  void Paint(SpriteBatch& batch, const Canvas& canvas) override;

private:
  std::shared_ptr<Font> ResolveFont() const;
  mutable std::shared_ptr<Font> m_font;
  mutable std::string m_fontName;
};

}  // namespace engine
