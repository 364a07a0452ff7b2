// Load time of a level-sized template (2,000 objects) against the time to copy it into a scene,
// and the JSON readers the loader could use, on the same text: RapidJSON's SAX reader building
// the loader's tree with positions (what the engine uses), RapidJSON's own DOM, simdjson's DOM
// and its on-demand walk (which can also give positions), and nlohmann-json. Only the engine's
// reader and the on-demand walk keep positions; the others are the floor of what a reader
// without them costs.

#include <rapidjson/document.h>
#include <simdjson.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/content/Json.h"
#include "engine/content/ResourceStore.h"
#include "engine/scene/Scene.h"
#include "support/Bench.h"

namespace {

enum class Shape { Box, Ramp, Loop };

}  // namespace

RIDGERUN_ENUM_NAMES(Shape, {"Box", Shape::Box}, {"Ramp", Shape::Ramp}, {"Loop", Shape::Loop})

namespace {

class Piece : public engine::Behaviour {
  RIDGERUN_COMPONENT(Piece, engine::Behaviour)

public:
  int index = 0;
  float mass = 1.f;
  std::string label;
  engine::Vector3 offset;
  engine::Color tint;
  Shape shape = Shape::Box;
  std::vector<float> samples;
  engine::Ref<engine::GameObject> next;
  engine::Ref<Piece> partner;
  static void Reflect(engine::TypeBuilder<Piece>& t) {
    t.Field("index", &Piece::index);
    t.Field("mass", &Piece::mass);
    t.Field("label", &Piece::label);
    t.Field("offset", &Piece::offset);
    t.Field("tint", &Piece::tint);
    t.Field("shape", &Piece::shape);
    t.Field("samples", &Piece::samples);
    t.Field("next", &Piece::next);
    t.Field("partner", &Piece::partner);
  }
};

class Trigger : public engine::Behaviour {
  RIDGERUN_COMPONENT(Trigger, engine::Behaviour)

public:
  bool once = true;
  float strength = 10.f;
  engine::Vector3 direction{0.f, 1.f, 0.f};
  engine::Ref<engine::Transform> reset;
  static void Reflect(engine::TypeBuilder<Trigger>& t) {
    t.Field("once", &Trigger::once);
    t.Field("strength", &Trigger::strength);
    t.Field("direction", &Trigger::direction);
    t.Field("reset", &Trigger::reset);
  }
};

RIDGERUN_DEFINE_COMPONENT(Piece)
RIDGERUN_DEFINE_COMPONENT(Trigger)

constexpr int kSections = 100;
constexpr int kPiecesPerSection = 19;  // + the section object: 2,000 objects, plus the root
constexpr int kRounds = 15;

// A level: sections of pieces, each piece with placement, a Piece whose references point at the
// next piece and at the section's first, and a Trigger on every third.
std::string LevelText() {
  std::string s = "{\"template\": {\"name\": \"Level\", \"tag\": \"Level\", \"children\": [\n";
  for (int sec = 0; sec < kSections; ++sec) {
    const std::string section = "S" + std::to_string(sec);
    s += (sec ? ",\n" : "") + std::string("{\"name\": \"") + section + "\", \"position\": [" +
         std::to_string(sec * 40) + ", 0, 0], \"children\": [\n";
    for (int p = 0; p < kPiecesPerSection; ++p) {
      const int i = sec * kPiecesPerSection + p;
      const std::string next = "Level/" + section + "/P" + std::to_string((p + 1) % kPiecesPerSection);
      s += (p ? ",\n" : "") + std::string("  {\"name\": \"P") + std::to_string(p) +
           "\", \"tag\": \"Ground\", \"position\": [" + std::to_string(p * 2) + ".5, " + std::to_string(p % 3) +
           ", -0.25], \"rotation\": [0, 0, " + std::to_string(p * 7) +
           "], \"scale\": [2, 0.5, 4],\n   \"components\": [{\"type\": \"Piece\", \"fields\": {\"index\": " +
           std::to_string(i) + ", \"mass\": 12.5, \"label\": \"piece " + std::to_string(i) +
           "\", \"offset\": [0.1, 0.2, 0.3], \"tint\": [0.2, 0.4, 0.6, 1], \"shape\": \"Ramp\", \"samples\": [1, 2.5, "
           "3.25, 4], \"next\": \"" +
           next + "\", \"partner\": \"Level/" + section + "/P0\"}}";
      if (p % 3 == 0)
        s += ", {\"type\": \"Trigger\", \"fields\": {\"once\": false, \"strength\": 25, \"direction\": [0, 1, 0], "
             "\"reset\": \"Level/" +
             section + "\"}}";
      s += "]}";
    }
    s += "]}";
  }
  return s + "\n]}}\n";
}

template <class F>
double BestMs(F&& run) {
  double best = 1e30;
  for (int r = 0; r < kRounds; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  return best;
}

// simdjson's on-demand walk recording each value's offset and text in one flat list: less than
// the engine's tree (no nesting kept), so a floor for a simdjson-based loader.
struct Flat {
  uint32_t offset;
  std::string_view text;
  size_t items;
};

void Walk(simdjson::ondemand::value value, const char* base, std::vector<Flat>& out) {
  const std::string_view token = value.raw_json_token();
  const size_t at = out.size();
  out.push_back({static_cast<uint32_t>(token.data() - base), token, 0});
  switch (value.type().value()) {
    case simdjson::ondemand::json_type::object:
      for (auto field : value.get_object()) {
        (void)field.unescaped_key().value();
        Walk(field.value().value(), base, out);
        ++out[at].items;
      }
      break;
    case simdjson::ondemand::json_type::array:
      for (auto element : value.get_array()) {
        Walk(element.value(), base, out);
        ++out[at].items;
      }
      break;
    case simdjson::ondemand::json_type::string:
      out[at].text = value.get_string().value();
      break;
    default:
      break;
  }
}

}  // namespace

namespace {

int RunBench(const std::vector<std::string>& /*args*/) {
  engine::TypeRegistry::Global().Add<Piece>();
  engine::TypeRegistry::Global().Add<Trigger>();
  const std::string text = LevelText();
  engine::ResourceStore store({});
  size_t objects = 0;

  const double loadMs = BestMs([&] {
    engine::ContentErrors errors;
    engine::Template level("Level");
    std::optional<engine::JsonDocument> doc = engine::ParseContent(text, "Level.json", errors);
    if (!doc || !engine::LoadTemplateInto(*doc, "Level.json", level, store, errors)) {
      std::fprintf(stderr, "level failed to load: %s\n", errors.empty() ? "?" : errors.front().Format().c_str());
      std::exit(1);
    }
    objects = level.Store().Objects().size();
  });

  engine::ContentErrors errors;
  engine::Template level("Level");
  std::optional<engine::JsonDocument> doc = engine::ParseContent(text, "Level.json", errors);
  (void)engine::LoadTemplateInto(*doc, "Level.json", level, store, errors);
  engine::Scene scene;
  // The copy alone: each copy is destroyed again outside the timed part.
  double copyMs = 1e30;
  for (int r = 0; r < kRounds; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    engine::GameObject& copy = scene.Instantiate(level.Root(), {}, engine::Quaternion::Identity());
    const auto t1 = std::chrono::steady_clock::now();
    copyMs = std::min(copyMs, std::chrono::duration<double, std::milli>(t1 - t0).count());
    scene.DestroyImmediate(copy);
  }

  // JSON readers on the same text.
  const double engineJson = BestMs([&] {
    engine::JsonParseResult r = engine::ParseJson(text);
    if (!r) std::exit(1);
  });
  const double rapidDom = BestMs([&] {
    rapidjson::Document d;
    d.Parse(text.c_str(), text.size());
    if (d.HasParseError()) std::exit(1);
  });
  simdjson::padded_string padded(text);
  simdjson::dom::parser domParser;
  const double simdDom = BestMs([&] {
    simdjson::dom::element e;
    if (domParser.parse(padded).get(e)) std::exit(1);
  });
  simdjson::ondemand::parser onDemand;
  std::vector<Flat> flat;
  const double simdWalk = BestMs([&] {
    flat.clear();
    simdjson::ondemand::document d = onDemand.iterate(padded);
    Walk(d.get_value().value(), padded.data(), flat);
  });
  const double nlohmannDom = BestMs([&] {
    nlohmann::json j = nlohmann::json::parse(text);
    if (j.is_discarded()) std::exit(1);
  });

  std::printf("level: %zu objects, %zu bytes of JSON; simdjson kernel: %s\n", objects, text.size(),
              simdjson::get_active_implementation()->name().c_str());
  std::printf("figure level_load = %.2f ms\n", loadMs);
  std::printf("figure level_copy = %.2f ms\n", copyMs);
  std::printf("ratio level_load = %.2f vs level_copy\n", loadMs / copyMs);
  std::printf("figure json_engine_tree_with_positions = %.2f ms\n", engineJson);
  std::printf("figure json_rapidjson_dom = %.2f ms\n", rapidDom);
  std::printf("figure json_simdjson_dom = %.2f ms\n", simdDom);
  std::printf("figure json_simdjson_ondemand_walk_with_positions = %.2f ms\n", simdWalk);
  std::printf("figure json_nlohmann_dom = %.2f ms\n", nlohmannDom);
  std::printf("ratio json_engine_tree_with_positions = %.2f vs simdjson on-demand walk with positions\n",
              engineJson / simdWalk);
  std::printf("ratio json_engine_tree_with_positions = %.2f vs nlohmann-json DOM\n", engineJson / nlohmannDom);
  std::printf("ratio json_engine_tree_with_positions = %.2f vs RapidJSON DOM\n", engineJson / rapidDom);
  std::printf("ratio json_share_of_level_load = %.2f vs level_load\n", engineJson / loadMs);
  return 0;
}

}  // namespace

bench::Program bench::Define() { return {.run = RunBench}; }
