#include "game/flow/TitleShow.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/content/ResourceStore.h"
#include "engine/core/Quaternion.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ObjectStore.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "game/contract/CourseContract.h"
#include "game/courses/SceneryKit.h"
#include "game/flow/Edition.h"
#include "game/flow/FlowScreens.h"
#include "game/flow/MenuManager.h"
#include "game/vehicle/DrawnParts.h"

namespace game {

RIDGERUN_DEFINE_COMPONENT(TitleShow)

void TitleShow::Reflect(engine::TypeBuilder<TitleShow>& t) {
  t.Field("set", &TitleShow::set);
  t.Field("backdrop", &TitleShow::backdrop);
}

namespace {

using engine::Vector2;
using engine::Vector3;

constexpr float kPi = 3.14159265358979f;

// The ground line's height at x (the ends held flat).
float GroundAt(const std::vector<Vector2>& line, float x) {
  if (line.empty()) return 0.f;
  if (x <= line.front().x) return line.front().y;
  for (std::size_t i = 1; i < line.size(); ++i)
    if (x <= line[i].x) {
      const float t = (x - line[i - 1].x) / std::max(line[i].x - line[i - 1].x, 1e-4f);
      return line[i - 1].y + (line[i].y - line[i - 1].y) * t;
    }
  return line.back().y;
}

std::string Capitalised(std::string s) {
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

}  // namespace

bool TitleShow::Build() {
  engine::Scene* scene = GetScene();
  MenuManager* menu = MenuManager::In(scene);
  engine::ResourceStore* store = engine::ResourceStore::For(scene);
  const engine::GameObject* vehicle = menu ? menu->_MotorCycleTemplate.Get() : nullptr;
  if (!scene || !store || !vehicle || !set) return false;
  // A level in the scene owns the view: the picture is for the title alone.
  if (scene->Find(CourseContract::kStartPosition)) return false;
  // Not while the flow fades its cover: it is showing or hiding something.
  if (menu->_Overlay && menu->_Overlay->IsFading()) return false;
  std::string problem;
  if (!store->FindFile(vehicle->Name(), {".kit"}, problem)) return false;
  const std::shared_ptr<SceneryKit> look = store->GetAsset<SceneryKit>(vehicle->Name());
  if (!look) return false;

  engine::GameObject& course = scene->Instantiate(*set, {0.f, 0.f, 0.f}, engine::Quaternion::Identity());
  m_set = course;
  const std::string setting = Capitalised(SettingName(menu->_GameName));
  if (engine::Template* mood = store->GetTemplate("Mood" + setting))
    m_mood = scene->Instantiate(mood->Root(), {0.f, 0.f, 0.f}, engine::Quaternion::Identity());
  // The title keeps its own sound: no ambient bed or wind from the course's scenery.
  for (engine::AudioSource* source : course.GetComponentsInChildren<engine::AudioSource>(true)) {
    source->Stop();
    source->SetEnabled(false);
  }
  engine::Transform* groundT = course.GetTransform().Find("Ground");
  auto* ground = groundT ? groundT->GetGameObject().GetComponent<engine::MeshRenderer>() : nullptr;
  if (!ground || ground->profile.size() < 2) return false;
  m_ground = ground->profile;
  // The riding surface takes the setting's near colour, as a course of the setting does.
  if (const std::shared_ptr<SceneryKit> kit = store->GetAsset<SceneryKit>(setting))
    if (!kit->nearColour.empty()) ground->color = kit->Colour(kit->nearColour);

  // The vehicle: each prop of its look where the template has the body of that name.
  engine::GameObject& drawn = course.CreateChild("TitleVehicle");
  m_vehicle = drawn;
  const Vector3 origin = vehicle->GetTransform().Position();
  for (const KitProp& prop : look->props) {
    engine::GameObject* body = FindInTree(const_cast<engine::GameObject&>(*vehicle), prop.name);
    if (!body) continue;
    engine::GameObject& part = drawn.CreateChild(prop.name);
    part.GetTransform().SetLocalPosition(body->GetTransform().Position() - origin);
    part.GetTransform().SetLocalRotation(body->GetTransform().Rotation());
    AddLook(part, *look, prop);
    if (prop.name == "RearWheel") {
      m_rearWheel = part;
      if (auto* sphere = body->GetComponent<engine::SphereCollider>()) m_wheelRadius = sphere->Radius();
    }
    if (prop.name == "FrontWheel") m_frontWheel = part;
  }
  if (m_rearWheel && m_frontWheel)
    m_wheelBase =
        std::max(0.5f, m_frontWheel->GetTransform().LocalPosition().x - m_rearWheel->GetTransform().LocalPosition().x);
  if (backdrop) backdrop->SetActive(false);
  // The flow's black cover lies under the menus: cleared while the picture shows.
  if (engine::Graphic* cover = menu->_Overlay.Get()) {
    m_coverAlpha = cover->GetAlpha();
    cover->SetAlpha(0.f);
    m_cover = cover;
  }
  m_distance = 0.f;
  Ride(0.f);
  return true;
}

void TitleShow::TearDown() {
  engine::Scene* scene = GetScene();
  if (scene) {
    if (engine::GameObject* s = m_set.Get()) scene->Destroy(*s);
    if (engine::GameObject* m = m_mood.Get()) scene->Destroy(*m);
  }
  m_set.Reset();
  m_mood.Reset();
  m_vehicle.Reset();
  m_rearWheel.Reset();
  m_frontWheel.Reset();
  if (backdrop) backdrop->SetActive(true);
  // Given back as it was, unless the flow has set it since.
  if (engine::Graphic* cover = m_cover.Get())
    if (cover->GetAlpha() == 0.f && !cover->IsFading()) cover->SetAlpha(m_coverAlpha);
  m_cover.Reset();
}

void TitleShow::Ride(float dt) {
  engine::GameObject* drawn = m_vehicle.Get();
  engine::GameObject* rear = m_rearWheel.Get();
  if (!drawn || !rear || m_ground.size() < 2) return;
  m_distance += kSpeed * dt;
  // Round and round the middle of the course, clear of its ends.
  const float start = m_ground.front().x + 20.f;
  const float run = std::max(10.f, m_ground.back().x - 40.f - start);
  const float x = start + std::fmod(m_distance, run);
  const float rearY = GroundAt(m_ground, x) + m_wheelRadius;
  const float frontY = GroundAt(m_ground, x + m_wheelBase) + m_wheelRadius;
  const float pitchDeg = std::atan2(frontY - rearY, m_wheelBase) * 180.f / kPi;
  const engine::Quaternion pitch = engine::Quaternion::Euler(0.f, 0.f, pitchDeg);
  const Vector3 rearLocal = rear->GetTransform().LocalPosition();
  drawn->GetTransform().SetLocalRotation(pitch);
  drawn->GetTransform().SetLocalPosition(Vector3{x, rearY, 0.f} - pitch * rearLocal);
  // The wheels turn as far as the ground they cover.
  const float turnDeg = -m_distance / m_wheelRadius * 180.f / kPi;
  for (engine::GameObject* wheel : {rear, m_frontWheel.Get()})
    if (wheel) wheel->GetTransform().SetLocalRotation(engine::Quaternion::Euler(0.f, 0.f, std::fmod(turnDeg, 360.f)));

  // The camera on the course's front side, the vehicle low in the picture under the title.
  engine::Renderer* renderer = engine::Renderer::Of(GetScene());
  engine::Camera* camera = renderer ? renderer->MainCamera() : nullptr;
  if (!camera) return;
  // Its height follows the ground slowly, so that the picture does not bob with every bump.
  const Vector3 at = drawn->GetTransform().Position();
  m_cameraY = dt <= 0.f ? at.y : m_cameraY + (at.y - m_cameraY) * std::min(1.f, dt * 1.5f);
  const Vector3 eye{at.x + 1.6f, m_cameraY + 2.6f, -14.f};
  camera->GetTransform().SetPosition(eye);
  camera->GetTransform().SetRotation(
      engine::Quaternion::LookRotation(Vector3{at.x + 1.6f, m_cameraY + 2.1f, 0.f} - eye));
}

void TitleShow::LateUpdate() {
  MenuManager* menu = MenuManager::In(GetScene());
  const bool shown = menu && flow::IsShown(menu->_MainMenu);
  if (!shown) {
    if (m_set) TearDown();
    m_failed = false;
    return;
  }
  if (!m_set && !m_failed && !Build()) {
    m_failed = true;
    TearDown();
  }
  if (m_set) Ride(engine::Time::DeltaTime());
}

void TitleShow::OnDestroy() {
  if (m_set) TearDown();
}

}  // namespace game
