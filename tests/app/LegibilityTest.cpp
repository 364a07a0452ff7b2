// Every label the player reads keeps at least 4.5:1 contrast against what is right behind it,
// measured from the rendered pixels: level 3 of a setting at "Tap To Start" (the overlay faded)
// and while riding, drawn offscreen at 1280x720 with the touch buttons shown. The glyphs are the
// pixels of the label's own colour inside its rectangle; what is behind them is the ring of
// pixels just around the glyphs (an outline, a panel, or the scene itself).
//
// The test rides the two brightest settings (snow, and the coast's sand); with
// RIDGERUN_LEGIBILITY_ALL=1 it rides all ten (the long form, about a minute).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/NumberText.h"
#include "engine/platform/PixelImage.h"
#include "support/RunRidgerun.h"

namespace {

using testsupport::ReadAll;
using testsupport::RunRidgerunIn;
using testsupport::TempDir;

struct ShownLabel {
  std::string path, text;
  float colour[4] = {1, 1, 1, 1};
  float alpha = 1.f;
  int rect[4] = {0, 0, 0, 0};  ///< left, top, right, bottom, pixels
};

bool Numbers(const std::string& line, const std::string& key, float* out, int n) {
  const size_t at = line.find("\"" + key + "\":[");
  if (at == std::string::npos) return false;
  std::istringstream in(line.substr(at + key.size() + 4));
  char comma = 0;
  for (int i = 0; i < n; ++i) {
    if (i) in >> comma;
    in >> out[i];
  }
  return bool(in);
}

// The shown labels with text of an interface dump, drawn at least half opaque.
std::vector<ShownLabel> ShownLabels(const std::string& dump) {
  std::vector<ShownLabel> labels;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("\"active\":true,\"text\":\"") == std::string::npos) continue;
    ShownLabel l;
    const size_t p = line.find("\"path\":\"") + 8;
    l.path = line.substr(p, line.find('"', p) - p);
    const size_t t = line.find("\"text\":\"") + 8;
    l.text = line.substr(t, line.find("\",\"colour\"", t) - t);
    float rect[4];
    const size_t a = line.find("\"alpha\":");
    if (l.text.find_first_not_of(" \\n") == std::string::npos || !Numbers(line, "colour", l.colour, 4) ||
        !Numbers(line, "rect", rect, 4) || a == std::string::npos)
      continue;
    l.alpha = engine::ParseFloat(line.substr(a + 8, line.find(',', a) - a - 8)).value_or(0.f) * l.colour[3];
    for (int i = 0; i < 4; ++i) l.rect[i] = int(rect[i]);
    if (l.alpha >= 0.5f) labels.push_back(l);
  }
  return labels;
}

double Channel(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double Luminance(double r, double g, double b) {
  return 0.2126 * Channel(r) + 0.7152 * Channel(g) + 0.0722 * Channel(b);
}
double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// The contrast between a label's glyphs and the ring of pixels just around them; 0 when no glyph
// stands out at all. Glyphs are the pixels of the label's colour in regions that do not reach
// the edge of its rectangle: text that merges with a background of its own colour (white on
// snow) reaches the edge through it, and counts for nothing.
double LabelContrast(const engine::PixelImage& image, const ShownLabel& l, int& glyphPixels) {
  const int x0 = std::max(l.rect[0], 0), y0 = std::max(l.rect[1], 0);
  const int x1 = std::min(l.rect[2], image.width), y1 = std::min(l.rect[3], image.height);
  const int w = std::max(x1 - x0, 0), h = std::max(y1 - y0, 0);
  const auto textColoured = [&](int x, int y) {
    const engine::Color c = image.At(x0 + x, y0 + y);
    return std::fabs(c.r - l.colour[0]) < 0.1f && std::fabs(c.g - l.colour[1]) < 0.1f &&
           std::fabs(c.b - l.colour[2]) < 0.1f;
  };
  // 0: other, 1: text-coloured and not yet sorted, 2: glyph, 3: text-coloured and reaching the edge
  std::vector<char> kind(size_t(w * h), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) kind[size_t(y * w + x)] = textColoured(x, y) ? 1 : 0;
  std::vector<int> region, stack;
  for (int start = 0; start < w * h; ++start) {
    if (kind[size_t(start)] != 1) continue;
    region.clear();
    stack = {start};
    kind[size_t(start)] = 2;
    bool edge = false;
    while (!stack.empty()) {
      const int at = stack.back();
      stack.pop_back();
      region.push_back(at);
      const int x = at % w, y = at / w;
      edge = edge || x == 0 || y == 0 || x == w - 1 || y == h - 1;
      for (const int n : {x > 0 ? at - 1 : -1, x < w - 1 ? at + 1 : -1, y > 0 ? at - w : -1, y < h - 1 ? at + w : -1})
        if (n >= 0 && kind[size_t(n)] == 1) {
          kind[size_t(n)] = 2;
          stack.push_back(n);
        }
    }
    if (edge)
      for (const int at : region) kind[size_t(at)] = 3;
  }
  glyphPixels = int(std::count(kind.begin(), kind.end(), 2));
  if (glyphPixels < 30) return 0.0;
  constexpr int kRing = 2;
  std::vector<double> ring;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (kind[size_t(y * w + x)] == 2) continue;
      bool near = false;
      for (int dy = -kRing; dy <= kRing && !near; ++dy)
        for (int dx = -kRing; dx <= kRing && !near; ++dx) {
          const int nx = x + dx, ny = y + dy;
          near = nx >= 0 && nx < w && ny >= 0 && ny < h && kind[size_t(ny * w + nx)] == 2;
        }
      if (!near) continue;
      const engine::Color c = image.At(x0 + x, y0 + y);
      ring.push_back(Luminance(c.r, c.g, c.b));
    }
  std::nth_element(ring.begin(), ring.begin() + long(ring.size() / 2), ring.end());
  return Contrast(Luminance(l.colour[0], l.colour[1], l.colour[2]), ring[ring.size() / 2]);
}

struct Moment {
  const char* name;
  double at;
};

TEST(Legibility, EveryLabelOverLevelThreeKeepsFourAndAHalfToOneAgainstWhatIsBehindIt) {
  std::vector<std::string> editions = {"QuadSnow", "BikeCoast"};
  if (const char* all = std::getenv("RIDGERUN_LEGIBILITY_ALL"); all && std::string(all) == "1")
    editions = {"BikeHills",  "QuadCoast", "BikeHills2", "QuadScrap", "BikeScrap2",
                "QuadCoast2", "BikeSnow",  "QuadSnow2",  "BikeWorks", "QuadRuins"};
  // "Tap To Start" once the overlay has faded (it fades for 3 s from the level's build, about
  // 2 s in), and riding after the tap at 3 s and the throttle from "GO".
  const Moment moments[] = {{"tap-to-start", 4.9}, {"riding", 7.0}};
  TempDir dir("ridgerun-legibility");
  std::filesystem::create_directories(dir / "config");
  std::ofstream(dir / "config/settings.json") << "{\"version\": 1, \"touchControls\": true}";
  std::ofstream(dir / "ride.txt") << "3.0 tap 640 360\n4.6 keydown Up\n";
  for (const std::string& edition : editions)
    for (const Moment& m : moments) {
      SCOPED_TRACE(edition + " " + m.name);
      const std::string shot = edition + "-" + m.name;
      std::vector<std::string> args = {"--edition",
                                       edition,
                                       "--ride",
                                       "3",
                                       "--headless",
                                       "--frame-time",
                                       "0.05",
                                       "--size",
                                       "1280x720",
                                       "--config-dir",
                                       "config",
                                       "--at",
                                       engine::FormatFixed(m.at, 2),
                                       "--seconds",
                                       engine::FormatFixed(m.at + 0.05, 2),
                                       "--screenshot",
                                       shot + ".png",
                                       "--dump-ui",
                                       shot + ".json"};
      if (std::string(m.name) == "riding") args.insert(args.end(), {"--script", "ride.txt"});
      const auto r = RunRidgerunIn(dir.Path(), args);
      ASSERT_EQ(r.status, 0) << r.err;
      engine::PixelImage image;
      std::string error;
      ASSERT_TRUE(engine::PixelImage::ReadFile((dir / (shot + ".png")).string(), image, error)) << error;
      const std::vector<ShownLabel> labels = ShownLabels(ReadAll(dir / (shot + ".json")));
      EXPECT_GE(labels.size(), std::string(m.name) == "riding" ? 7u : 1u) << "the read-outs and the touch buttons";
      for (const ShownLabel& l : labels) {
        int glyphs = 0;
        const double contrast = LabelContrast(image, l, glyphs);
        EXPECT_GE(contrast, 4.5) << l.path << " \"" << l.text << "\": " << glyphs << " glyph pixels";
      }
    }
}

}  // namespace
