/*
 * Breaks a label's text into lines and draws them as textured quads. Paint takes the font from
 * ResolveFont, wraps with BreakLines, places the block by its alignment in pixels from the
 * rectangle's top-left corner, and maps each glyph's corners through the rectangle's transform to
 * the screen. The quads are gathered first and sent to the batch afterwards, outline copies before
 * fills. Lines wraps at the same pixel size and width, so it reports the breaks that Paint uses.
 */
#include "engine/ui/TextLabel.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/SpriteBatch.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void TextLabel::Reflect(TypeBuilder<TextLabel>& t) {
  t.Field("text", &TextLabel::text);
  t.Field("font", &TextLabel::font);
  t.Field("fontSize", &TextLabel::fontSize);
  t.Field("alignment", &TextLabel::alignment);
  t.Field("lineSpacing", &TextLabel::lineSpacing);
  t.Field("wrap", &TextLabel::wrap);
  t.Field("outline", &TextLabel::outline);
  t.Field("outlineColor", &TextLabel::outlineColor);
}

RIDGERUN_DEFINE_COMPONENT(TextLabel)

std::shared_ptr<Font> TextLabel::ResolveFont() const {
  // The font is looked up again only when its name has changed, or when the last lookup gave none.
  if (!m_font || m_fontName != font) {
    m_font = Font::Get(font);
    m_fontName = font;
  }
  return m_font;
}

// Splits at '\n' first and wraps each paragraph by itself. The result has at least one line, since
// an empty text gives one empty line; Paint's block height counts on that when it takes
// lines.size() - 1. A trailing '\n' adds an empty line.
std::vector<std::string> TextLabel::BreakLines(const Font& f, const std::string& text, float px, float maxWidth) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    std::string paragraph = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
    if (maxWidth <= 0.f || f.MeasureLine(paragraph, px) <= maxWidth) {
      lines.push_back(paragraph);
    } else {
      // Greedy: as many words as fit; a word wider than the line is cut between characters.
      std::string line;
      size_t i = 0;
      // i may equal the size, which gives a last empty word after a trailing space; one step
      // further and substr would throw.
      while (i <= paragraph.size()) {
        size_t end = paragraph.find(' ', i);
        if (end == std::string::npos) end = paragraph.size();
        std::string word = paragraph.substr(i, end - i);
        std::string candidate = line;
        // No space is added to an empty line, so a wrapped paragraph loses its leading spaces.
        if (!candidate.empty()) candidate += ' ';
        candidate += word;
        if (f.MeasureLine(candidate, px) <= maxWidth) {
          line = candidate;
        } else {
          if (!line.empty()) lines.push_back(line);
          line.clear();
          while (!word.empty() && f.MeasureLine(word, px) > maxWidth) {
            // The first loop counts bytes and may stop inside a character; the second moves on
            // past continuation bytes (10xxxxxx). For "é" (C3 A9) a cut at 1 lands on A9 and moves
            // to 2.
            size_t cut = 1;  // at least one byte per line, whole UTF-8 sequences
            while (cut < word.size() && f.MeasureLine(word.substr(0, cut + 1), px) <= maxWidth) ++cut;
            while (cut < word.size() && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) ++cut;
            lines.push_back(word.substr(0, cut));
            word.erase(0, cut);
          }
          // The rest of a cut word, or a whole word that did not fit, starts the next line.
          line = word;
        }
        i = end + 1;
      }
      lines.push_back(line);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

std::vector<std::string> TextLabel::Lines() const {
  const std::shared_ptr<Font> f = ResolveFont();
  if (!f) return {text};
  const RectTransform* rect = GetGameObject().GetComponent<RectTransform>();
  const Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
  const float scale = canvas ? canvas->ScaleFactor() : 1.f;
  const float width = wrap && rect ? rect->Size().x * scale : 0.f;
  return BreakLines(*f, text, std::max(fontSize, 1.f) * scale, width);
}

void TextLabel::Paint(SpriteBatch& batch, const Canvas& canvas) {
  RectTransform* rect = Rect();
  const std::shared_ptr<Font> f = ResolveFont();
  if (!rect || !f || text.empty()) return;
  const Color c = DrawColor();
  if (c.a <= 0.f) return;
  const float scale = canvas.ScaleFactor();
  const float px = std::max(fontSize, 1.f) * scale;
  // The atlas is asked for at a whole pixel size while px may have a fraction: 14 units at scale
  // 1.3 are 18.2 px and ask for 18. The factor k makes up the difference.
  const Font::Atlas& atlas = f->AtlasFor(int(std::lround(px)));
  const float k = px / float(atlas.pixelSize);  // drawn size over atlas size
  const Vector2 size = rect->Size();
  const float widthPx = size.x * scale, heightPx = size.y * scale;
  const std::vector<std::string> lines = BreakLines(*f, text, px, wrap ? widthPx : 0.f);
  const float lineHeight = f->LineHeight(px) * lineSpacing;
  // Line spacing counts only between baselines; the outer edges are the first line's ascent and
  // the last line's descent.
  const float blockHeight = lineHeight * float(lines.size() - 1) + f->Ascent(px) + f->Descent(px);
  // Relies on the order of TextAlignment, three columns to a row: MiddleRight is 5, so column 2
  // and row 1.
  const int a = int(alignment);
  const int column = a % 3, row = a / 3;
  float top = 0.f;  // pixels down from the rectangle's top to the block's top
  if (row == 1)
    top = (heightPx - blockHeight) * 0.5f;
  else if (row == 2)
    top = heightPx - blockHeight;
  const Affine2 m = rect->LocalToCanvas();
  // Takes label pixels, y down from the top-left corner, to canvas units with y up, and from there
  // to the screen.
  auto screen = [&](float x, float y) { return canvas.CanvasToScreen(m.Apply({x / scale, size.y - y / scale})); };
  // An upright label at its own size puts each glyph on whole pixels, texel for pixel.
  const bool upright = std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f && std::fabs(m.a - 1.f) < 1e-6f &&
                       std::fabs(m.d - 1.f) < 1e-6f && std::fabs(k - 1.f) < 0.02f;

  // The glyphs' quads, all of them, so that the outline goes under every glyph's fill.
  struct GlyphQuad {
    std::array<Vector2, 4> at;
    std::array<Vector2, 4> uv;
  };
  std::vector<GlyphQuad> quads;
  float baseline = top + f->Ascent(px);
  for (const std::string& line : lines) {
    const std::vector<uint32_t> cps = DecodeUtf8(line);
    const float w = f->MeasureLine(line, px);
    float pen = column == 0 ? 0.f : column == 1 ? (widthPx - w) * 0.5f : widthPx - w;
    for (size_t i = 0; i < cps.size(); ++i) {
      // Characters outside 32 to 255 are drawn as '?', which also keeps the index cp - 32 from
      // going below zero.
      const uint32_t cp = cps[i] >= 32 && cps[i] <= 255 ? cps[i] : uint32_t('?');
      const Font::Glyph& g = atlas.glyphs[cp - 32];
      // A glyph without width, such as a blank, adds no quad but still moves the pen.
      if (g.x1 > g.x0) {
        const float x0 = pen + g.x0 * k, x1 = pen + g.x1 * k, y0 = baseline + g.y0 * k, y1 = baseline + g.y1 * k;
        std::array<Vector2, 4> q{screen(x0, y0), screen(x1, y0), screen(x1, y1), screen(x0, y1)};
        if (upright) {
          // Only the top-left corner is rounded, and the size comes from the atlas; rounding every
          // corner by itself could stretch a glyph by a pixel.
          const Vector2 o{std::round(q[0].x), std::round(q[0].y)};
          const float gw = g.x1 - g.x0, gh = g.y1 - g.y0;
          q = {o, Vector2{o.x + gw, o.y}, Vector2{o.x + gw, o.y + gh}, Vector2{o.x, o.y + gh}};
        }
        quads.push_back({q, {Vector2{g.u0, g.v0}, Vector2{g.u1, g.v0}, Vector2{g.u1, g.v1}, Vector2{g.u0, g.v1}}});
      }
      pen += f->Advance(cp, i + 1 < cps.size() ? cps[i + 1] : 0, px);
    }
    baseline += lineHeight;
  }
  if (outline > 0.f && outlineColor.a > 0.f) {
    // Eight copies around each glyph, whole pixels apart when the label is upright, make a ring
    // as wide as the outline.
    const float w = upright ? std::max(1.f, std::round(outline * scale)) : std::max(0.5f, outline * scale);
    // 0.7071 is about 1/√2, so the diagonal copies lie as far out as the straight ones. When
    // upright, a ring 3 pixels wide has diagonal steps of 2.12, rounded to 2.
    const float d = upright ? std::max(1.f, std::round(w * 0.7071f)) : w * 0.7071f;
    const Vector2 offsets[] = {{w, 0.f}, {-w, 0.f}, {0.f, w}, {0.f, -w}, {d, d}, {-d, d}, {d, -d}, {-d, -d}};
    Color ring = outlineColor;
    // The ring fades together with the label.
    ring.a *= c.a;
    for (const GlyphQuad& g : quads)
      for (const Vector2& o : offsets) {
        std::array<Vector2, 4> at = g.at;
        for (Vector2& p : at) p = {p.x + o.x, p.y + o.y};
        batch.AddQuad(at, g.uv, ring, atlas.texture);
      }
  }
  for (const GlyphQuad& g : quads) batch.AddQuad(g.at, g.uv, c, atlas.texture);
}

}  // namespace engine
