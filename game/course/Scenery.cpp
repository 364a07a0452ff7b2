#include "game/course/Scenery.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/courses/CourseBuilder.h"
#include "game/vehicle/PartMesh.h"
#include "game/vehicle/WheelDust.h"

namespace game {

void SceneryProp::ReflectStruct(engine::StructBuilder<SceneryProp>& b) {
  b.Field("prop", &SceneryProp::prop);
  b.Field("at", &SceneryProp::at);
  b.Field("scale", &SceneryProp::scale);
  b.Field("turn", &SceneryProp::turn);
}

void Scenery::Reflect(engine::TypeBuilder<Scenery>& t) {
  t.Field("kit", &Scenery::kit);
  t.Field("width", &Scenery::width);
  t.Field("props", &Scenery::props);
}

RIDGERUN_DEFINE_COMPONENT(Scenery)

namespace {

using engine::Vector2;
using engine::Vector3;

constexpr float kPi = 3.14159265358979f;
constexpr float kBodyDepth = 50.f;      // the ground's side reaches this far below its lowest point
constexpr float kBodyFront = 0.03f;     // the ground's side stands this far in front of its edge
constexpr float kMargin = 120.f;        // terrain and body go on this far beyond the course's ends
constexpr float kTerrainStep = 4.f;     // metres between the terrain's columns
constexpr float kFarZ = 260.f;          // the far silhouettes' distance behind the course
constexpr float kPropDistance = 130.f;  // props farther than this from the camera are not drawn
// The terrain's rows, metres behind the ground's back edge; the last ones are the plain that
// runs out to the far silhouettes.
constexpr float kRows[] = {-0.3f, 2.f, 5.f, 9.f, 14.f, 20.f, 28.f, 38.f, 50.f, 70.f, 110.f, 170.f, kFarZ - 4.f};
constexpr int kRowCount = static_cast<int>(sizeof(kRows) / sizeof(kRows[0]));
constexpr int kHillRows = 10;  // rows that carry the near hills; the rest is plain
// The terrain's bands of rows (each from one entry up to the next) and the columns of a tile.
constexpr int kTerrainBands[] = {0, 4, 7, kHillRows, kRowCount - 1};
constexpr int kTerrainBandCount = static_cast<int>(sizeof(kTerrainBands) / sizeof(kTerrainBands[0]));
constexpr int kTileColumns = 16;

float Noise(int i, int j) {
  return static_cast<float>(SceneryHash(static_cast<uint32_t>(i) * 73856093u ^ static_cast<uint32_t>(j) * 19349663u) >>
                            8) /
         static_cast<float>(1u << 24);
}

// The course's ground line sampled every metre, and the rim the terrain behind it follows: the
// highest ground within a few metres (so that pits stay pits and the terrain does not dip into
// them), smoothed.
class Ground {
public:
  Ground(const std::vector<Vector2>& profile) {
    if (profile.empty()) return;
    m_x0 = profile.front().x - kMargin;
    const float x1 = profile.back().x + kMargin;
    const int n = static_cast<int>(std::ceil(x1 - m_x0)) + 1;
    std::vector<float> raw(n);
    std::size_t seg = 1;
    for (int i = 0; i < n; ++i) {
      const float x = m_x0 + static_cast<float>(i);
      while (seg < profile.size() && profile[seg].x < x) ++seg;
      if (x <= profile.front().x)
        raw[i] = profile.front().y;
      else if (seg >= profile.size())
        raw[i] = profile.back().y;
      else {
        const Vector2 a = profile[seg - 1], b = profile[seg];
        raw[i] = b.x <= a.x ? b.y : a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
      }
    }
    m_rim.resize(n);
    for (int i = 0; i < n; ++i) {
      float top = raw[i];
      for (int k = std::max(0, i - 6); k <= std::min(n - 1, i + 6); ++k) top = std::max(top, raw[k]);
      m_rim[i] = top;
    }
    for (int pass = 0; pass < 3; ++pass) {
      std::vector<float> s(m_rim);
      for (int i = 1; i + 1 < n; ++i) s[i] = 0.25f * m_rim[i - 1] + 0.5f * m_rim[i] + 0.25f * m_rim[i + 1];
      m_rim.swap(s);
    }
    // Smoothing must not sink the rim below the ground beside it, or the course's back edge
    // would stand proud of the terrain with a gap beneath.
    for (int i = 0; i < n; ++i) m_rim[i] = std::max(m_rim[i], raw[i]);
    m_low = *std::min_element(raw.begin(), raw.end());
    m_high = *std::max_element(raw.begin(), raw.end());
  }
  float Rim(float x) const {
    if (m_rim.empty()) return 0.f;
    const float f = std::clamp(x - m_x0, 0.f, static_cast<float>(m_rim.size() - 1));
    const auto i = static_cast<std::size_t>(f);
    const float t = f - static_cast<float>(i);
    return i + 1 < m_rim.size() ? m_rim[i] + (m_rim[i + 1] - m_rim[i]) * t : m_rim[i];
  }
  float X0() const { return m_x0; }
  float X1() const { return m_x0 + static_cast<float>(m_rim.size()) - 1.f; }
  float Low() const { return m_low; }
  float High() const { return m_high; }

private:
  float m_x0 = 0.f, m_low = 0.f, m_high = 0.f;
  std::vector<float> m_rim;
};

// The terrain behind the course: rows of heights over the rim, hills rising toward the back and,
// with a sea, falling to the water beyond the hills.
class Terrain {
public:
  Terrain(const Ground& ground, const SceneryKit& kit, float width)
      : m_ground(ground), m_kit(kit), m_back(width / 2.f) {
    m_plain = kit.seaColour.empty() ? ground.Low() - 3.f : SeaLevel() - 3.f;
  }
  float SeaLevel() const { return m_ground.Low() - 2.f; }
  bool HasSea() const { return !m_kit.seaColour.empty(); }
  // Height at column x (metres) and row r.
  float At(float x, int row) const {
    const float rim = m_ground.Rim(x) - 0.05f;
    if (row == 0) return rim;
    const int column = static_cast<int>(std::floor(x / kTerrainStep));
    if (row >= kHillRows) return m_plain;
    const float t = static_cast<float>(row) / static_cast<float>(kHillRows - 1);
    // Two octaves of hills along x, and a little roughness per vertex.
    const float wave = 0.5f + 0.3f * std::sin(x * 0.045f + static_cast<float>(row) * 0.7f) +
                       0.2f * std::sin(x * 0.13f + static_cast<float>(row) * 1.9f);
    const float bump = 0.25f * Noise(column, row);
    if (HasSea()) {
      // Dunes near the course, then down the shore into the water.
      const float shore = std::clamp((static_cast<float>(row) - 5.f) / 2.f, 0.f, 1.f);
      const float dune = rim + m_kit.nearHeight * std::min(t, 0.5f) * (wave + bump);
      return dune + (SeaLevel() - 1.5f - dune) * shore;
    }
    const float hill = m_kit.nearHeight * std::pow(t, 1.3f) * (wave + bump) * 2.f;
    // The far rows settle toward the plain so that the last hills meet it.
    const float settle = std::clamp((t - 0.75f) / 0.25f, 0.f, 1.f);
    return rim + hill + (m_plain - rim - hill) * settle * 0.6f;
  }
  // Height where a prop at (x, z) stands: between the rows around z; on the sea, its surface.
  float Under(float x, float z) const {
    const float behind = z - m_back;
    int r = 0;
    while (r + 1 < kRowCount && kRows[r + 1] < behind) ++r;
    if (r + 1 >= kRowCount) return m_plain;
    const float t = std::clamp((behind - kRows[r]) / (kRows[r + 1] - kRows[r]), 0.f, 1.f);
    const float x0 = std::floor(x / kTerrainStep) * kTerrainStep;
    const float u = (x - x0) / kTerrainStep;
    auto column = [&](float cx) { return At(cx, r) + (At(cx, r + 1) - At(cx, r)) * t; };
    const float y = column(x0) + (column(x0 + kTerrainStep) - column(x0)) * u;
    return HasSea() ? std::max(y, SeaLevel()) : y;
  }
  float Back() const { return m_back; }
  float Plain() const { return m_plain; }

private:
  const Ground& m_ground;
  const SceneryKit& m_kit;
  float m_back;
  float m_plain;
};

void BuildBody(PartBatch& batch, const std::vector<Vector2>& profile, const Ground& ground, const SceneryKit& kit,
               float width) {
  // The front face, a little in front of the ground's own side; the lip and the soil follow the
  // surface, the strata follow it too at depths that wander along x; the last band runs down to
  // the body's bottom. The course's ends continue as level banks out to the terrain's ends.
  const float front = -width / 2.f - kBodyFront;
  const float bottom = ground.Low() - kBodyDepth;
  std::vector<Vector2> top;
  top.push_back({ground.X0(), profile.front().y});
  for (std::size_t i = 0; i < profile.size(); ++i) {
    const Vector2 p = profile[i];
    if (!top.empty()) {
      const Vector2 prev = top.back();
      const int cuts = static_cast<int>((p.x - prev.x) / 5.f);
      for (int c = 1; c < cuts; ++c) {
        const float t = static_cast<float>(c) / static_cast<float>(cuts);
        top.push_back({prev.x + (p.x - prev.x) * t, prev.y + (p.y - prev.y) * t});
      }
    }
    top.push_back(p);
  }
  top.push_back({ground.X1(), profile.back().y});
  // Band boundaries below the surface, metres: lip, soil, then each stratum.
  std::vector<std::string> colours = {kit.lip, kit.soil};
  for (const std::string& s : kit.strata) colours.push_back(s);
  const std::size_t bands = colours.size();
  auto depth = [&](std::size_t k, float x) {
    if (k == 0) return 0.f;
    if (k == 1) return 0.3f;
    if (k == 2) return 1.2f + 0.25f * std::sin(x * 0.21f);
    return 1.2f + 1.5f * static_cast<float>(k - 2) + 0.45f * std::sin(x * (0.11f + 0.04f * static_cast<float>(k)) + k);
  };
  const Vector3 toCamera{0.f, 0.f, -1.f};
  for (std::size_t i = 1; i < top.size(); ++i) {
    const Vector2 a = top[i - 1], b = top[i];
    if (b.x - a.x < 1e-4f && std::fabs(b.y - a.y) < 1e-4f) continue;
    for (std::size_t k = 0; k < bands; ++k) {
      const float ta = a.y - depth(k, a.x), tb = b.y - depth(k, b.x);
      const bool last = k + 1 == bands;
      const float ba = last ? bottom : a.y - depth(k + 1, a.x), bb = last ? bottom : b.y - depth(k + 1, b.x);
      batch.Quad(colours[k], {a.x, ba, front}, {b.x, bb, front}, {b.x, tb, front}, {a.x, ta, front}, toCamera);
    }
    // The lip on top, along the front edge.
    const Vector3 up{0.f, 1.f, 0.f};
    batch.Quad(kit.lip, {a.x, a.y + 0.02f, front - 0.1f}, {b.x, b.y + 0.02f, front - 0.1f},
               {b.x, b.y + 0.02f, front + 0.55f}, {a.x, a.y + 0.02f, front + 0.55f}, up);
  }
  // The banks beyond the course's ends: a level top across the course's width.
  const float back = width / 2.f;
  for (const auto& [x0, x1, y] : {std::tuple{ground.X0(), profile.front().x, profile.front().y},
                                  std::tuple{profile.back().x, ground.X1(), profile.back().y}})
    batch.Quad(kit.soil == kit.lip ? kit.lip : kit.nearColour, {x0, y, front}, {x1, y, front}, {x1, y, back},
               {x0, y, back}, {0.f, 1.f, 0.f});
}

void BuildTerrain(PartBatch& batch, const Ground& ground, const Terrain& terrain, const SceneryKit& kit) {
  const float x0 = std::floor(ground.X0() / kTerrainStep) * kTerrainStep;
  const float x1 = ground.X1();
  const Vector3 up{0.f, 1.f, 0.f};
  const std::string plain = terrain.HasSea() ? kit.seaColour : kit.nearColour;
  const int columns = static_cast<int>(std::ceil((x1 - x0) / kTerrainStep));
  // Laid out in tiles (bands of rows, blocks of columns), near band first: the renderer culls a
  // mesh by runs of consecutive triangles, and a run that spans every row would be as wide as
  // the view at the farthest row, so the near rows far to the side (out of view) would be drawn.
  for (int band = 0; band + 1 < kTerrainBandCount; ++band) {
    const int firstRow = kTerrainBands[band], endRow = kTerrainBands[band + 1];
    // The plain is level: one quad for every four columns.
    const int stride = firstRow + 1 > kHillRows ? 4 : 1;
    for (int block = 0; block < columns; block += kTileColumns * stride) {
      const int blockEnd = std::min(columns, block + kTileColumns * stride);
      for (int r = firstRow; r < endRow; ++r)
        for (int column = block; column < blockEnd; column += stride) {
          const float x = x0 + static_cast<float>(column) * kTerrainStep;
          const float xe = x + static_cast<float>(stride) * kTerrainStep;
          const float za = terrain.Back() + kRows[r], zb = terrain.Back() + kRows[r + 1];
          const Vector3 p00{x, terrain.At(x, r), za}, p10{xe, terrain.At(xe, r), za};
          const Vector3 p01{x, terrain.At(x, r + 1), zb}, p11{xe, terrain.At(xe, r + 1), zb};
          const std::string& colour = r + 1 >= kHillRows ? plain : kit.nearColour;
          batch.Quad(colour, p00, p10, p11, p01, up);
        }
      if (band != 0) continue;
      // A curtain down from the terrain's front edge, inside the ground's body: where the terrain
      // stands above the course's back edge, the camera looks under that edge at it, not at the
      // sky.
      for (int column = block; column < blockEnd; ++column) {
        const float x = x0 + static_cast<float>(column) * kTerrainStep, xb = x + kTerrainStep;
        const float za = terrain.Back() + kRows[0];
        batch.Quad(kit.nearColour, {x, terrain.At(x, 0), za}, {xb, terrain.At(xb, 0), za},
                   {xb, terrain.At(xb, 0) - 4.f, za}, {x, terrain.At(x, 0) - 4.f, za}, {0.f, 0.f, -1.f});
      }
    }
  }
  // In front of the course, far below it, the valley floor: no course stands on nothing, and
  // nothing stands between the camera and the course.
  const float floor = ground.Low() - 14.f;
  batch.Quad(terrain.HasSea() ? kit.seaColour : kit.nearColour, {x0, floor, -terrain.Back() - 0.1f},
             {x1, floor, -terrain.Back() - 0.1f}, {x1, floor, -160.f}, {x0, floor, -160.f}, up);
  if (terrain.HasSea()) {
    // The sea: from the shore to the far silhouettes and well beyond the ends.
    const float y = terrain.SeaLevel();
    const float z0 = terrain.Back() + kRows[5];
    batch.Quad(kit.seaColour, {x0 - 200.f, y, z0}, {x1 + 200.f, y, z0}, {x1 + 200.f, y, kFarZ + 40.f},
               {x0 - 200.f, y, kFarZ + 40.f}, up);
  }
}

void BuildFar(PartBatch& batch, const Ground& ground, const Terrain& terrain, const SceneryKit& kit) {
  // A curtain of silhouettes facing the camera, its foot below the plain.
  const float foot = terrain.Plain() - 10.f;
  const float base = (terrain.HasSea() ? terrain.SeaLevel() : terrain.Plain());
  const float x0 = ground.X0() - 300.f, x1 = ground.X1() + 300.f;
  const Vector3 toCamera{0.f, 0.f, -1.f};
  const float h = kit.farHeight;
  int i = 0;
  switch (kit.farShape) {
    case FarShape::Mountains:
    case FarShape::Hills:
    case FarShape::Dunes: {
      const float step = kit.farShape == FarShape::Mountains ? 45.f : 30.f;
      float prevX = x0, prevY = base;
      for (float x = x0 + step; x <= x1; x += step, ++i) {
        float y;
        if (kit.farShape == FarShape::Mountains)
          y = base + h * (i % 2 == 0 ? 0.25f + 0.2f * Noise(i, 7) : 0.6f + 0.4f * Noise(i, 9));
        else if (kit.farShape == FarShape::Hills)
          y = base + h * (0.45f + 0.3f * std::sin(x * 0.011f) + 0.25f * Noise(i, 3));
        else
          y = base + h * (0.3f + 0.25f * std::sin(x * 0.02f) + 0.2f * Noise(i, 5));
        // A little depth: the top edge leans back, so the sun catches the slopes.
        batch.Quad(kit.farColour, {prevX, foot, kFarZ}, {x, foot, kFarZ}, {x, y, kFarZ + 8.f},
                   {prevX, prevY, kFarZ + 8.f}, toCamera);
        prevX = x;
        prevY = y;
      }
      break;
    }
    case FarShape::Skyline: {
      // Blocks and towers of many heights, some with a chimney or a mast.
      for (float x = x0; x < x1; ++i) {
        const float w = 12.f + 30.f * Noise(i, 1);
        const float y = base + h * (0.2f + 0.8f * Noise(i, 2) * Noise(i, 4));
        const float z = kFarZ + 20.f * Noise(i, 6);
        batch.Quad(kit.farColour, {x, foot, z}, {x + w, foot, z}, {x + w, y, z}, {x, y, z}, toCamera);
        if (Noise(i, 8) > 0.7f) {
          const float cx = x + w * 0.5f;
          batch.Quad(kit.farColour, {cx - 1.5f, y, z}, {cx + 1.5f, y, z}, {cx + 1.5f, y + h * 0.35f, z},
                     {cx - 1.5f, y + h * 0.35f, z}, toCamera);
        }
        x += w + 2.f * Noise(i, 3);
      }
      break;
    }
  }
}

void BuildProps(PartBatch& batch, const std::vector<SceneryProp>& props, const SceneryKit& kit,
                const Terrain& terrain) {
  for (const SceneryProp& p : props) {
    const KitProp* prop = kit.FindProp(p.prop);
    if (!prop) continue;
    const float turn = p.turn * kPi / 180.f;
    const Vector3 foot{p.at.x, terrain.Under(p.at.x, p.at.y), p.at.y};
    for (const KitPart& part : prop->parts) {
      PartPlacer place = PartPlacer::Of(part);
      place.propScale = p.scale, place.propSin = std::sin(turn), place.propCos = std::cos(turn), place.foot = foot;
      BuildPart(batch, part, place);
    }
  }
}

}  // namespace

namespace {

// The kit of the edition's setting: the resource store searches the setting's own folder
// (settings/<setting>) first, and the kit is named as the setting with a capital.
std::shared_ptr<SceneryKit> SettingKit() {
  engine::ResourceStore* store = engine::ResourceStore::Current();
  if (!store) return nullptr;
  for (const std::filesystem::path& folder : store->SearchPaths()) {
    if (folder.parent_path().filename() != "settings") continue;
    std::string name = folder.filename().string();
    if (name.empty()) continue;
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return store->GetAsset<SceneryKit>(name);
  }
  return nullptr;
}

// The weather's particle system, in world space so that what falls stays where it fell while the
// camera runs on; about a hundred particles in the air at once.
void SetUpWeather(engine::ParticleSystem& p, const SceneryKit& kit) {
  p.simulationSpace = engine::SimulationSpace::World;
  p.coneAngle = 180.f;
  p.shapeRadius = 16.f;
  p.maxParticles = 240;
  p.seed = 17;
  engine::Color colour{1.f, 1.f, 1.f, 0.85f};
  switch (kit.weather) {
    case KitWeather::Snow:
      p.emissionRate = 60.f, p.startLifetime = 5.f, p.startSpeed = 0.4f, p.startSize = 0.18f;
      p.gravity = {0.6f, -1.4f, 0.f};
      break;
    case KitWeather::Dust:
      colour = {0.8f, 0.7f, 0.55f, 0.3f};
      p.emissionRate = 14.f, p.startLifetime = 6.f, p.startSpeed = 0.8f, p.startSize = 0.9f, p.endSizeFactor = 2.f;
      p.gravity = {0.5f, 0.05f, 0.f};
      break;
    case KitWeather::Spray:
      colour = {0.95f, 0.97f, 1.f, 0.45f};
      p.emissionRate = 20.f, p.startLifetime = 2.5f, p.startSpeed = 1.5f, p.startSize = 0.3f, p.endSizeFactor = 1.8f;
      p.gravity = {1.2f, -0.6f, 0.f};
      break;
    case KitWeather::Leaves:
      colour = {0.85f, 0.5f, 0.15f, 0.9f};
      p.emissionRate = 10.f, p.startLifetime = 6.f, p.startSpeed = 0.5f, p.startSize = 0.14f;
      p.gravity = {0.8f, -0.7f, 0.f};
      break;
    case KitWeather::None:
      break;
  }
  if (!kit.weatherColour.empty()) {
    const engine::Color c = kit.Colour(kit.weatherColour);
    colour = {c.r, c.g, c.b, colour.a};
  }
  p.startColor = colour;
  p.endColor = {colour.r, colour.g, colour.b, 0.f};
}

}  // namespace

void Scenery::LateUpdate() {
  if (!m_weather && !m_wind) return;
  engine::Renderer* renderer = engine::Renderer::Of(GetScene());
  engine::Camera* camera = renderer ? renderer->MainCamera() : nullptr;
  if (!camera) return;
  const engine::Vector3 eye = camera->GetTransform().Position();
  // Ahead of the camera and above the course, where the rider is seen.
  if (m_weather) m_weather->SetPosition({eye.x + 10.f, eye.y + 7.f, eye.z + 10.f});
  // The wind: silent at a standstill, full at 25 m/s and more, a little higher as it rises.
  const float dt = engine::Time::DeltaTime();
  if (m_wind && m_haveEye && dt > 0.f) {
    const float speed = (eye - m_lastEye).Magnitude() / dt;
    const float level = std::clamp(speed / 25.f, 0.f, 1.f);
    m_wind->SetVolume(0.4f * level * level);
    m_wind->SetPitch(0.8f + 0.5f * level);
  }
  m_lastEye = eye;
  m_haveEye = true;
}

void Scenery::Awake() {
  engine::GameObject& self = GetGameObject();
  // A level shared by several settings names no kit: it takes its edition's, and the builder's
  // dressing places the props here, as it would have for a course of that setting.
  const bool shared = !kit;
  if (shared) kit = SettingKit();
  if (!kit) return;
  const std::vector<Vector2>* profile = nullptr;
  engine::MeshRenderer* groundRenderer = nullptr;
  if (engine::Transform* parent = self.GetTransform().Parent())
    if (engine::Transform* groundT = parent->Find("Ground"))
      if ((groundRenderer = groundT->GetGameObject().GetComponent<engine::MeshRenderer>()))
        profile = &groundRenderer->profile;
  if (!profile || profile->size() < 2) {
    engine::Log::Warning("Scenery", "no Ground with a ground line beside it; nothing built");
    return;
  }
  if (shared && props.empty()) {
    CourseDescription course;
    const engine::Transform* level = self.GetTransform().Parent();
    course.name = level ? level->GetGameObject().Name() : self.Name();
    course.setting = kit->name;
    course.width = width;
    CourseLayout layout;
    layout.endX = profile->back().x;
    DressCourse(course, *kit, layout);
    for (const SceneryPlacement& p : layout.scenery) props.push_back({p.prop, {p.x, p.z}, p.scale, p.turnDeg});
  }
  // The wheels' dust and spray take the ground's look from here.
  if (engine::Scene* scene = GetScene()) {
    GroundDust& dust = scene->Services().Own<GroundDust>();
    dust.colour = kit->Colour(kit->dustColour.empty() ? kit->soil : kit->dustColour);
    dust.kind = kit->dust;
  }
  const Ground ground(*profile);
  const Terrain terrain(ground, *kit, width);
  PartBatch batch;
  // Nearest first: the body, the props, the terrain they stand on, the far silhouettes.
  // Nearest first: the body, the terrain, the far silhouettes. The props are a mesh of their own
  // that draws only within kPropDistance of the camera: farther off they are a few pixels each.
  BuildBody(batch, *profile, ground, *kit, width);
  // The body's front stands before the ground's own front wall and reaches below it, and the
  // ground's back wall faces away from the camera: drawn, the walls would only be covered (the
  // ground draws before the scenery), so the ground keeps its surface alone.
  if (groundRenderer->shape == engine::MeshShape::Profile && !groundRenderer->profileClosed &&
      groundRenderer->profileBaseDepth > 0.f && groundRenderer->profileDepth * 0.5f <= width * 0.5f + kBodyFront) {
    groundRenderer->profileBaseDepth = 0.f;
    groundRenderer->RebuildShape();
  }
  BuildTerrain(batch, ground, terrain, *kit);
  BuildFar(batch, ground, terrain, *kit);
  PartBatch propBatch;
  BuildProps(propBatch, props, *kit, terrain);
  auto draw = [](engine::GameObject& object, PartBatch& b, const SceneryKit& k, float cullDistance) {
    std::vector<std::shared_ptr<engine::Material>> materials;
    std::shared_ptr<engine::Mesh> mesh = b.Build(k, materials);
    auto& renderer = object.AddComponent<engine::MeshRenderer>();
    renderer.castShadows = false;
    renderer.receiveShadows = false;
    renderer.cullDistance = cullDistance;
    renderer.materials = std::move(materials);
    renderer.mesh = mesh;
    return mesh;
  };
  m_mesh = draw(self, batch, *kit, 0.f);
  if (!props.empty()) draw(self.CreateChild("Props"), propBatch, *kit, kPropDistance);
  // Sound: the setting's ambient bed, and the wind (its volume follows the camera).
  auto loop = [&](const char* name, const std::string& clip, float volume) -> engine::AudioSource* {
    std::shared_ptr<engine::AudioClip> found = engine::AudioClipLibrary::Find(clip);
    if (!found) return nullptr;
    auto& source = self.CreateChild(name).AddComponent<engine::AudioSource>();
    source.SetLoop(true);
    source.SetVolume(volume);
    source.SetClip(std::move(found));
    source.Play();
    return &source;
  };
  if (!kit->ambient.empty() && !loop("Ambient", kit->ambient, kit->ambientVolume))
    engine::Log::Warning("Scenery", "the kit's ambient sound '" + kit->ambient + "' has no recipe");
  m_wind = loop("Wind", "Wind", 0.f);
  if (kit->weather != KitWeather::None) {
    engine::GameObject& weather = self.CreateChild("Weather");
    SetUpWeather(weather.AddComponent<engine::ParticleSystem>(), *kit);
    m_weather = &weather.GetTransform();
  }
}

}  // namespace game
