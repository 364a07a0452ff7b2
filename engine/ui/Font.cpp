#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include "engine/core/AppLifecycle.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr uint32_t kFirst = 32, kLast = 255;
constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";

// Measuring goes through this too, so a character without a glyph takes the width of '?'.
uint32_t Drawable(uint32_t cp) { return cp >= kFirst && cp <= kLast ? cp : uint32_t('?'); }

}  // namespace

// stbtt_fontinfo points into `data` rather than copying it, so the bytes must stay unchanged for
// as long as `info` is used.
struct Font::Impl {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;
  float Scale(float px) const { return stbtt_ScaleForPixelHeight(&info, px); }
};

// Defaulted here because destroying m_impl needs the complete Impl.
Font::~Font() = default;

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the number of continuation bytes; -1 marks a byte that cannot
    // start a character. For C3 A9, `extra` is 1, the lead keeps 3, and (3 << 6) | 0x29 gives E9.
    const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    bool ok = extra >= 0 && i + size_t(extra) < s.size();
    uint32_t cp = ok ? (extra == 0 ? c : (c & (0x3Fu >> extra))) : 0;
    for (int k = 1; ok && k <= extra; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
      ok = (cc >> 6) == 2;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Skips one byte only, so decoding picks up again at the next valid lead byte after a broken
      // or cut-off sequence.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += size_t(extra) + 1;
  }
  return out;
}

std::shared_ptr<Font> Font::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open the font file '" + path + "'";
    return nullptr;
  }
  std::shared_ptr<Font> font(new Font());
  font->m_impl = std::make_unique<Impl>();
  Impl& f = *font->m_impl;
  f.data.assign(std::istreambuf_iterator<char>(in), {});
  if (f.data.empty() || !stbtt_InitFont(&f.info, f.data.data(), stbtt_GetFontOffsetForIndex(f.data.data(), 0))) {
    error = "'" + path + "' is not a TrueType font";
    return nullptr;
  }
  stbtt_GetFontVMetrics(&f.info, &f.ascent, &f.descent, &f.lineGap);
  return font;
}

std::shared_ptr<Font> Font::Get(std::string_view nameOrPath) {
  static std::map<std::string, std::shared_ptr<Font>, std::less<>> cache;
  // Short of memory: fonts no label uses any more are read again when next asked for.
  [[maybe_unused]] static const int listener = AppLifecycle::AddListener(AppLifecycle::kOrderCaches, [](AppEvent e) {
    // A use count of 1 means that the cache entry is the sole owner.
    if (e == AppEvent::LowMemory) std::erase_if(cache, [](const auto& entry) { return entry.second.use_count() == 1; });
  });
  const std::string key(nameOrPath.empty() ? "DejaVuSans" : nameOrPath);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::string path = key;
  // A bare name such as "DejaVuSans" becomes a .ttf file in kFontFolder; anything with a slash is
  // used as a path unchanged.
  if (key.find('/') == std::string::npos) path = std::string(kFontFolder) + key + (key.ends_with(".ttf") ? "" : ".ttf");
  std::string error;
  std::shared_ptr<Font> font = Load(path, error);
  if (!font) {
    // The fallback font itself must return here, or the call to Get below would recurse without
    // end.
    if (key == "DejaVuSans") {
      Log::Error("ui", error + "; install fonts-dejavu-core");
      return nullptr;
    }
    Log::Warning("ui", error + "; using DejaVuSans");
    font = Get("DejaVuSans");
  }
  // A replacement is stored under the requested name as well, so the failed load and its warning
  // are not repeated at every lookup.
  cache[key] = font;
  return font;
}

float Font::Ascent(float px) const { return float(m_impl->ascent) * m_impl->Scale(px); }
// stb_truetype reports the descent as negative below the baseline; the sign is turned so that
// callers get a positive distance.
float Font::Descent(float px) const { return -float(m_impl->descent) * m_impl->Scale(px); }
float Font::LineHeight(float px) const {
  return float(m_impl->ascent - m_impl->descent + m_impl->lineGap) * m_impl->Scale(px);
}

// Pass 0 as `next` for the last character of a line, which leaves kerning out.
float Font::Advance(uint32_t cp, uint32_t next, float px) const {
  const float s = m_impl->Scale(px);
  int advance = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(&m_impl->info, int(Drawable(cp)), &advance, &bearing);
  float a = float(advance) * s;
  if (next) a += float(stbtt_GetCodepointKernAdvance(&m_impl->info, int(Drawable(cp)), int(Drawable(next)))) * s;
  return a;
}

// Expects a single line: a newline would be measured as '?'.
float Font::MeasureLine(std::string_view utf8, float px) const {
  const std::vector<uint32_t> cps = DecodeUtf8(utf8);
  float w = 0.f;
  for (size_t i = 0; i < cps.size(); ++i) w += Advance(cps[i], i + 1 < cps.size() ? cps[i + 1] : 0, px);
  return w;
}

const Font::Atlas& Font::AtlasFor(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 4, 200);
  if (auto it = m_atlases.find(pixelSize); it != m_atlases.end()) return it->second;
  // Room for 224 glyphs of about one pixel size square each, with padding.
  const int cell = pixelSize + 4;
  int side = 64;
  while (side * side < int(kLast - kFirst + 1) * cell * cell * 13 / 10) side *= 2;
  std::vector<unsigned char> bitmap(size_t(side) * side);
  std::vector<stbtt_packedchar> packed(kLast - kFirst + 1);
  stbtt_pack_context pc;
  Atlas atlas;
  atlas.pixelSize = pixelSize;
  if (stbtt_PackBegin(&pc, bitmap.data(), side, side, 0, 1, nullptr)) {
    stbtt_PackSetOversampling(&pc, 1, 1);
    stbtt_PackFontRange(&pc, m_impl->data.data(), 0, float(pixelSize), int(kFirst), int(packed.size()), packed.data());
    stbtt_PackEnd(&pc);
  }
  // Glyphs pack into the top rows of the side x side square (only the rows they use are kept);
  // below them a white band of kWhiteRows rows lets plain interface quads draw from the atlas too
  // (one draw for text and panels).
  constexpr int kWhiteRows = 4;
  int usedRows = 1;
  for (const stbtt_packedchar& p : packed) usedRows = std::max(usedRows, int(p.y1) + 1);
  usedRows = std::min(usedRows, side);
  // The coverage is kept (a byte a pixel) to make the picture again; the picture itself lives on
  // the GPU only once drawn: a big title font would otherwise hold tens of megabytes twice.
  auto coverage = std::make_shared<std::vector<uint8_t>>(bitmap.begin(), bitmap.begin() + ptrdiff_t(side) * usedRows);
  auto picture = [coverage, side, usedRows] {
    std::vector<uint8_t> rgba(size_t(side) * (usedRows + kWhiteRows) * 4, 255);
    for (size_t i = 0; i < coverage->size(); ++i) rgba[i * 4 + 3] = (*coverage)[i];
    return rgba;
  };
  std::vector<uint8_t> rgba = picture();
  atlas.texture = std::make_shared<Texture>();
  atlas.texture->name = "FontAtlas";
  atlas.texture->mipmaps = false;
  atlas.texture->wrap = Texture::Wrap::Clamp;
  // Glyphs are drawn at the atlas's own size on whole pixels, so the nearest texel is exact (and
  // much cheaper for software GL than filtering).
  atlas.texture->filter = Texture::Filter::Nearest;
  atlas.texture->SetPixels(side, usedRows + kWhiteRows, std::move(rgba));
  atlas.texture->KeepOnGpuOnly(picture);
  atlas.texture->hasWhiteTexel = true;
  atlas.texture->whiteWithAlpha = true;
  const float height = float(usedRows + kWhiteRows);
  atlas.texture->whiteTexel = {0.5f * 4.f / side, 0.5f * kWhiteRows / height};
  atlas.glyphs.resize(packed.size());
  for (size_t i = 0; i < packed.size(); ++i) {
    const stbtt_packedchar& p = packed[i];
    Glyph& g = atlas.glyphs[i];
    g.advance = p.xadvance;
    g.x0 = p.xoff;
    g.y0 = p.yoff;
    g.x1 = p.xoff2;
    g.y1 = p.yoff2;
    g.u0 = float(p.x0) / side;
    g.u1 = float(p.x1) / side;
    g.v0 = 1.f - float(p.y0) / height;  // atlas rows run top down, v runs bottom up
    g.v1 = 1.f - float(p.y1) / height;
  }
  return m_atlases.emplace(pixelSize, std::move(atlas)).first->second;
}

}  // namespace engine
