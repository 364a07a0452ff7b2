/*
 * Reads scenery kits: a palette of named colours, props built from simple shapes, and settings for
 * ground, backdrop, weather and sound. Loading a file goes from a size check to parsing the text,
 * then to a base kit if the file names one, and ends with checks on the whole. Parts and settings
 * hold palette names rather than colours, so names are checked after the last line, when the
 * palette is complete. Faults gather in a list owned by the caller; parsing returns what it could
 * read, while loading returns a kit only if it added no fault.
 */
#include "game/courses/SceneryKit.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/core/NumberText.h"

namespace game {

namespace {

// Reads three pairs of hex digits into channels from 0 to 1, with alpha 1. "#6f9a45" gives 111,
// 154 and 69, which divided by 255 are about 0.435, 0.604 and 0.271.
std::optional<engine::Color> HexColour(const std::string& text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  float c[3];
  for (int i = 0; i < 3; ++i) {
    int v = 0;
    for (int k = 0; k < 2; ++k) {
      // Channel i takes the characters at 1 + 2i and 2 + 2i, past the '#'. Lowering the case first
      // lets one range test serve both "6F" and "6f".
      const char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(text[1 + 2 * i + k])));
      if (ch >= '0' && ch <= '9')
        v = v * 16 + (ch - '0');
      else if (ch >= 'a' && ch <= 'f')
        v = v * 16 + (ch - 'a' + 10);
      else
        return std::nullopt;
    }
    c[i] = static_cast<float>(v) / 255.f;
  }
  return engine::Color{c[0], c[1], c[2], 1.f};
}

// Accepts 1 to 48 characters. The name after "like" becomes part of a file name in LoadSceneryKit,
// and without '/' or '.' in it the base kit is looked for in the same folder.
bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > 48) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

std::string Shown(const std::string& token) {
  constexpr std::size_t kMax = 40;
  return "'" + (token.size() <= kMax ? token : token.substr(0, kMax) + "...") + "'";
}

// Both bounds are included. The isfinite test is needed because NaN would pass the two comparisons
// that follow it.
std::optional<float> Number(const std::string& token, float lo, float hi) {
  const std::optional<float> v = engine::ParseFloat(token);
  if (!v || !std::isfinite(*v) || *v < lo || *v > hi) return std::nullopt;
  return v;
}

// The number of sizes also fixes where the colour, the position and the options stand on a part's
// line.
struct ShapeForm {
  KitShape shape;
  const char* word;
  int sizes;  // numbers before the colour
};
// The same words are listed in the isPart test of ReadSceneryKit. A shape added here alone would
// close the open prop and then be refused as a part without one.
constexpr ShapeForm kShapes[] = {{KitShape::Box, "box", 3},
                                 {KitShape::Cylinder, "cylinder", 2},
                                 {KitShape::Cone, "cone", 2},
                                 {KitShape::Ball, "ball", 1}};

}  // namespace

engine::Color SceneryKit::Colour(std::string_view entry) const {
  if (auto it = palette.find(entry); it != palette.end()) return it->second;
  // An undefined name gives opaque magenta, so drawing can go on and the gap is easy to see.
  return {1.f, 0.f, 1.f, 1.f};
}

// Compares names exactly, case included, and returns null if none matches. The pointer refers into
// this kit's own props. ReadSceneryKit uses it to refuse a second prop of the same name.
const KitProp* SceneryKit::FindProp(std::string_view prop) const {
  for (const KitProp& p : props)
    if (p.name == prop) return &p;
  return nullptr;
}

SceneryKit ReadSceneryKit(const std::string& text, std::vector<CourseFault>& faults) {
  SceneryKit kit;
  // LoadSceneryKit tests the file's size before reading it; this test covers text that reaches the
  // parser by another way.
  if (text.size() > kMaxKitBytes) {
    faults.push_back({0, "",
                      "is " + std::to_string(text.size()) + " bytes; a kit may be at most " +
                          std::to_string(kMaxKitBytes) + " bytes"});
    return kit;
  }
  // Palette names each line uses, checked at the end (a colour may be defined after its use).
  std::vector<std::pair<int, std::string>> uses;
  std::istringstream lines(text);
  std::string raw;
  int lineNo = 0;
  // The prop that part lines are added to, or null when none is open.
  KitProp* prop = nullptr;
  while (std::getline(lines, raw)) {
    ++lineNo;
    if (const std::size_t comment = raw.find('#'); comment != std::string::npos) {
      // '#' opens a comment unless it starts a colour ("#6f9a45").
      std::size_t at = comment;
      // Passes over each '#' that a hex digit follows. In "colour grass #6f9a45 # top" the first
      // is followed by '6' and kept, the second by a blank, and the line is cut there.
      while (at != std::string::npos && at + 1 < raw.size() && std::isxdigit(static_cast<unsigned char>(raw[at + 1])))
        at = raw.find('#', at + 1);
      if (at != std::string::npos) raw.erase(at);
    }
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    if (w.empty()) continue;
    const std::string& word = w[0];
    auto fault = [&](const std::string& message) { faults.push_back({lineNo, word, message}); };
    // Includes the bounds check, so it can be asked about a word that may be absent.
    auto name = [&](std::size_t i) { return i < w.size() && ValidName(w[i]); };
    // Blank and comment-only lines were skipped above, so they may stand between a prop and its
    // parts without closing it.
    const bool isPart = word == "box" || word == "cylinder" || word == "cone" || word == "ball";
    if (!isPart) prop = nullptr;  // a prop's parts follow its line; any other line ends them

    if (word == "kit" || word == "like") {
      if (w.size() != 2 || !name(1)) {
        fault("takes one name of letters, digits, '_' or '-'");
        continue;
      }
      (word == "kit" ? kit.name : kit.like) = w[1];
    } else if (word == "colour") {
      // The colour is read only if the word count is right, so an empty c covers both a wrong
      // count and a bad colour.
      const auto c = w.size() == 3 ? HexColour(w[2]) : std::nullopt;
      if (!name(1) || !c) {
        fault("write colour NAME #rrggbb");
        continue;
      }
      // Defining a name again replaces its colour for the whole kit, lines above included, since
      // they hold the name and not the colour.
      kit.palette[w[1]] = *c;
    } else if (word == "lip" || word == "soil") {
      if (w.size() != 2 || !name(1)) {
        fault("takes one palette name");
        continue;
      }
      (word == "lip" ? kit.lip : kit.soil) = w[1];
      // Kept with its line number so that the check after the loop can point at the line that used
      // the name.
      uses.emplace_back(lineNo, w[1]);
    } else if (word == "strata") {
      // The count includes the word itself: 2 to 9 words are one to eight names.
      if (w.size() < 2 || w.size() > 9) {
        fault("takes one to eight palette names, top down");
        continue;
      }
      // A later strata line replaces the whole list. These names skip ValidName, but the palette
      // check at the end still faults any that no colour line defines.
      kit.strata.assign(w.begin() + 1, w.end());
      for (std::size_t i = 1; i < w.size(); ++i) uses.emplace_back(lineNo, w[i]);
    } else if (word == "near") {
      const auto h = w.size() == 3 ? Number(w[2], 0.f, 40.f) : std::nullopt;
      if (!name(1) || !h) {
        fault("write near COLOUR HEIGHT (0 to 40 metres)");
        continue;
      }
      kit.nearColour = w[1];
      kit.nearHeight = *h;
      uses.emplace_back(lineNo, w[1]);
    } else if (word == "far") {
      const auto h = w.size() == 4 ? Number(w[3], 1.f, 200.f) : std::nullopt;
      const std::string shape = w.size() > 2 ? w[2] : "";
      // The choice of shape below ends in Dunes without testing for it, so a new word needs both
      // an entry here and an arm there.
      const bool known = shape == "hills" || shape == "mountains" || shape == "skyline" || shape == "dunes";
      if (!name(1) || !known || !h) {
        fault("write far COLOUR hills|mountains|skyline|dunes HEIGHT (1 to 200 metres)");
        continue;
      }
      kit.farColour = w[1];
      kit.farShape = shape == "hills"       ? FarShape::Hills
                     : shape == "mountains" ? FarShape::Mountains
                     : shape == "skyline"   ? FarShape::Skyline
                                            : FarShape::Dunes;
      kit.farHeight = *h;
      uses.emplace_back(lineNo, w[1]);
    } else if (word == "sea") {
      if (w.size() != 2 || !name(1)) {
        fault("takes one palette name");
        continue;
      }
      kit.seaColour = w[1];
      uses.emplace_back(lineNo, w[1]);
    } else if (word == "weather") {
      const std::string kind = w.size() >= 2 ? w[1] : "";
      const bool known = kind == "none" || kind == "snow" || kind == "dust" || kind == "spray" || kind == "leaves";
      // The colour is optional for weather. A line without one leaves the colour of an earlier
      // weather line in place.
      if (!known || w.size() > 3 || (w.size() == 3 && !name(2))) {
        fault("write weather none|snow|dust|spray|leaves [COLOUR]");
        continue;
      }
      kit.weather = kind == "snow"     ? KitWeather::Snow
                    : kind == "dust"   ? KitWeather::Dust
                    : kind == "spray"  ? KitWeather::Spray
                    : kind == "leaves" ? KitWeather::Leaves
                                       : KitWeather::None;
      if (w.size() == 3) {
        kit.weatherColour = w[2];
        uses.emplace_back(lineNo, w[2]);
      }
    } else if (word == "dust") {
      const std::string kind = w.size() == 3 ? w[2] : "";
      const bool known = kind == "earth" || kind == "sand" || kind == "snow" || kind == "dust";
      if (!known || !name(1)) {
        fault("write dust COLOUR earth|sand|snow|dust");
        continue;
      }
      kit.dust = kind == "sand"   ? KitDust::Sand
                 : kind == "snow" ? KitDust::Snow
                 : kind == "dust" ? KitDust::Dust
                                  : KitDust::Earth;
      kit.dustColour = w[1];
      uses.emplace_back(lineNo, w[1]);
    } else if (word == "ambient") {
      // The first word names a sound, not a colour, so it is not added to the palette uses.
      const auto v = w.size() == 3 ? Number(w[2], 0.f, 1.f) : std::nullopt;
      if (!name(1) || !v) {
        fault("write ambient SOUND VOLUME (a sound of content/sounds/Sounds.recipes, 0 to 1)");
        continue;
      }
      kit.ambient = w[1];
      kit.ambientVolume = *v;
    } else if (word == "spacing") {
      const auto v = w.size() == 2 ? Number(w[1], 2.f, 50.f) : std::nullopt;
      if (!v) {
        fault("takes the metres between props along a row, 2 to 50");
        continue;
      }
      kit.spacing = *v;
    } else if (word == "prop") {
      prop = nullptr;
      // If this line is refused, prop stays null and the part lines under it are refused too,
      // rather than being added to the prop before.
      const auto r = w.size() >= 3 ? Number(w[2], 0.1f, 20.f) : std::nullopt;
      if (!name(1) || !r) {
        fault("write prop NAME RADIUS [near] [mid] [far] [sea] [rare]");
        continue;
      }
      if (kit.FindProp(w[1])) {
        fault("the prop " + Shown(w[1]) + " is already in this kit");
        continue;
      }
      if (kit.props.size() >= kMaxKitProps) {
        fault("is one prop too many: a kit has at most " + std::to_string(kMaxKitProps));
        continue;
      }
      KitProp p;
      p.name = w[1];
      p.radius = *r;
      p.line = lineNo;
      if (w.size() > 3) {
        // Without further words a prop keeps the default rows of KitProp. With them the set starts
        // empty, so just the rows named count.
        p.rows = 0;
        bool ok = true;
        // "rare" is no row: "prop Rock 1 rare" gets near, mid and far but not sea, while "prop
        // Rock 1 rare far" is rare in the far row alone.
        const bool onlyRare = w.size() == 4 && w[3] == "rare";
        for (std::size_t i = 3; i < w.size(); ++i) {
          if (w[i] == "near")
            p.rows |= kRowNear;
          else if (w[i] == "mid")
            p.rows |= kRowMid;
          else if (w[i] == "far")
            p.rows |= kRowFar;
          else if (w[i] == "sea")
            p.rows |= kRowSea;
          else if (w[i] == "rare")
            p.rare = true;
          else
            ok = false;
        }
        if (onlyRare) p.rows = kRowNear | kRowMid | kRowFar;
        if (!ok) {
          fault("its rows are near, mid, far or sea (and rare)");
          continue;
        }
      }
      kit.props.push_back(p);
      // Taken anew after each push_back, the one place where the list grows, so a pointer to an
      // element that has moved is not used.
      prop = &kit.props.back();
    } else {
      const ShapeForm* form = nullptr;
      for (const ShapeForm& f : kShapes)
        if (word == f.word) form = &f;
      if (!form) {
        fault(
            "is not a kit line; they are kit, like, colour, lip, soil, strata, near, far, sea, spacing, weather, dust, "
            "prop "
            "and "
            "the parts box, cylinder, cone and ball (see docs/look.md)");
        continue;
      }
      // Built from the number of sizes, so the text in a fault matches the shape the line began
      // with.
      const std::string usage = std::string("write ") + form->word +
                                (form->sizes == 3   ? " W H D"
                                 : form->sizes == 2 ? " DIAMETER HEIGHT"
                                                    : " DIAMETER") +
                                " COLOUR at X Y Z [tilt DEG] [turn DEG] [sides N]";
      if (!prop) {
        fault("a part belongs to a prop: put it under a 'prop' line");
        continue;
      }
      if (prop->parts.size() >= kMaxPropParts) {
        fault("is one part too many: a prop has at most " + std::to_string(kMaxPropParts));
        continue;
      }
      const std::size_t n = static_cast<std::size_t>(form->sizes);
      // Counting from w[0], the sizes are words 1 to n, then come the colour, "at" and three
      // coordinates, n + 6 words in all. "box 2 1 2 wood at 0 0.5 0" has n = 3 and exactly 9
      // words, with the colour at w[4] and X at w[6].
      if (w.size() < n + 6 || !name(n + 1) || w[n + 2] != "at") {
        fault(usage);
        continue;
      }
      KitPart part;
      part.shape = form->shape;
      part.colour = w[n + 1];
      float sizes[3] = {1.f, 1.f, 1.f};
      bool ok = true;
      // This loop and the two after it stop at the first value that does not read, so a part line
      // gives one fault however many values are wrong.
      for (std::size_t i = 0; i < n && ok; ++i) {
        const auto v = Number(w[1 + i], 0.01f, 60.f);
        ok = v.has_value();
        if (ok) sizes[i] = *v;
      }
      float at[3] = {0.f, 0.f, 0.f};
      for (std::size_t i = 0; i < 3 && ok; ++i) {
        const auto v = Number(w[n + 3 + i], -60.f, 60.f);
        ok = v.has_value();
        if (ok) at[i] = *v;
      }
      // Options come as pairs of word and number in any order. A last word without its number
      // gives an empty optional and refuses the line; a repeated option takes the later value.
      for (std::size_t i = n + 6; i < w.size() && ok; i += 2) {
        if (w[i] == "sides") {
          const auto v = i + 1 < w.size() ? Number(w[i + 1], 3.f, 24.f) : std::nullopt;
          // A fraction such as 6.5 is refused rather than rounded down.
          ok = v && *v == std::floor(*v);
          if (ok) part.sides = static_cast<int>(*v);
          continue;
        }
        const auto v = i + 1 < w.size() ? Number(w[i + 1], -360.f, 360.f) : std::nullopt;
        ok = v && (w[i] == "tilt" || w[i] == "turn");
        if (ok) (w[i] == "tilt" ? part.tiltDeg : part.turnDeg) = *v;
      }
      if (!ok) {
        fault("a size (0.01 to 60 m), place (within 60 m), angle or number of sides (3 to 24) does not read; " + usage);
        continue;
      }
      // The second component is the height for all shapes. "cylinder 0.4 3" becomes 0.4, 3, 0.4
      // and "ball 1" becomes 1, 1, 1, so code using a size need not know how many numbers were
      // written.
      if (form->sizes == 3)
        part.size = {sizes[0], sizes[1], sizes[2]};
      else if (form->sizes == 2)
        part.size = {sizes[0], sizes[1], sizes[0]};
      else
        part.size = {sizes[0], sizes[0], sizes[0]};
      part.at = {at[0], at[1], at[2]};
      // Added only after every value has read, so a prop never holds a half-filled part, and a
      // refused line leaves no palette use behind.
      prop->parts.push_back(part);
      uses.emplace_back(lineNo, part.colour);
    }
  }
  if (kit.name.empty()) faults.push_back({0, "", "has no 'kit NAME' line naming its setting"});
  // Also catches a prop whose part lines were all refused. The fault carries the line of the prop
  // itself.
  for (const KitProp& p : kit.props)
    if (p.parts.empty()) faults.push_back({p.line, "prop", "the prop '" + p.name + "' has no parts"});
  // Runs after the loop, so these faults follow the others and the list is not sorted by line. A
  // missing colour is reported once for each use.
  for (const auto& [line, entry] : uses)
    if (!kit.palette.count(entry))
      faults.push_back({line, "", "names the colour " + Shown(entry) + ", which no 'colour' line defines"});
  return kit;
}

// Lets a kit borrow the props of the one it is like. Nothing else is taken from the base, neither
// palette nor settings, and the base's own "like" is not followed from here.
void ResolveSceneryKit(SceneryKit& kit, const SceneryKit* base, std::vector<CourseFault>& faults) {
  if (kit.like.empty()) return;
  if (!base) {
    faults.push_back({0, "", "is like '" + kit.like + "', but there is no kit of that name"});
    return;
  }
  // All or nothing: a kit with even one prop of its own borrows none.
  if (kit.props.empty()) kit.props = base->props;
  // Borrowed parts carry colour names, which is how one set of shapes can look different in
  // another setting. This kit's palette therefore has to define each of those names; the check
  // stops at the first one missing.
  for (const KitProp& p : kit.props)
    for (const KitPart& part : p.parts)
      if (!kit.palette.count(part.colour)) {
        faults.push_back({0, "",
                          "takes the prop '" + p.name + "' from '" + kit.like + "', whose colour '" + part.colour +
                              "' this kit's palette lacks; add a 'colour " + part.colour + " #rrggbb' line"});
        return;
      }
}

namespace {

std::optional<std::string> ReadKitText(const std::filesystem::path& file, std::vector<CourseFault>& faults) {
  std::error_code ec;
  // The error_code form reports a missing or unreadable file as a fault instead of throwing.
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    faults.push_back({0, "", "cannot be read (" + ec.message() + ")"});
    return std::nullopt;
  }
  // Tested on the file's size, so that an oversized file is refused without being loaded into
  // memory.
  if (size > kMaxKitBytes) {
    faults.push_back(
        {0, "",
         "is " + std::to_string(size) + " bytes; a kit may be at most " + std::to_string(kMaxKitBytes) + " bytes"});
    return std::nullopt;
  }
  // Binary mode keeps the bytes as they are on disk. Any '\r' before a line's end counts as white
  // space when the parser splits words.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::optional<SceneryKit> LoadSceneryKit(const std::filesystem::path& file, std::vector<CourseFault>& faults) {
  // The caller's list may already hold faults from elsewhere; the comparison at the end counts
  // just those added since this point.
  const std::size_t before = faults.size();
  const std::optional<std::string> text = ReadKitText(file, faults);
  if (!text) return std::nullopt;
  SceneryKit kit = ReadSceneryKit(*text, faults);
  if (!kit.name.empty() && kit.name != file.stem().string())
    faults.push_back(
        {0, "",
         "names the kit '" + kit.name + "' but the file is " + file.filename().string() + "; make them the same"});
  if (!kit.like.empty()) {
    // Kept apart because line numbers of the base would read as lines of this file. The first
    // message is passed on as a single fault on the whole file.
    std::vector<CourseFault> baseFaults;
    const std::filesystem::path baseFile = file.parent_path() / (kit.like + ".kit");
    std::optional<SceneryKit> base;
    // A kit that is like itself, or like a file that does not exist, leaves base empty, and
    // ResolveSceneryKit reports that.
    if (kit.like != kit.name && std::filesystem::exists(baseFile)) {
      const std::optional<std::string> baseText = ReadKitText(baseFile, baseFaults);
      if (baseText) base = ReadSceneryKit(*baseText, baseFaults);
    }
    if (!baseFaults.empty())
      faults.push_back({0, "", "is like '" + kit.like + "', whose kit has faults: " + baseFaults.front().message});
    // Has to come before the count of props below, so that a setting's kit which borrows its props
    // is judged by the borrowed number.
    ResolveSceneryKit(kit, base ? &*base : nullptr, faults);
  }
  // A setting's kit (in a scenery folder) dresses whole courses; a vehicle's names its bodies.
  if (file.parent_path().filename() == "scenery" && kit.props.size() < kMinKitProps)
    faults.push_back({0, "",
                      "has " + std::to_string(kit.props.size()) + " props; a setting's kit has at least " +
                          std::to_string(kMinKitProps)});
  // Any new fault, even one on a single line, withholds the whole kit.
  if (faults.size() != before) return std::nullopt;
  return kit;
}

// Spreads the input's bits over the whole word, as the final step of MurmurHash3 does, so
// neighbouring inputs give unrelated-looking results. Each step can be undone, so two different
// inputs never give the same output; 0 stays 0. Unsigned arithmetic wraps, which makes the result
// the same on every platform.
uint32_t SceneryHash(uint32_t h) {
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}

// Builds the path without checking that the file exists. The folder name must stay the one
// LoadSceneryKit compares with, or the minimum number of props would no longer be asked of a
// setting's kit.
std::filesystem::path SceneryKitPath(const std::filesystem::path& contentDir, const std::string& setting) {
  return contentDir / "scenery" / (setting + ".kit");
}

}  // namespace game
