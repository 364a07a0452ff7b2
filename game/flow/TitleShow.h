#pragma once
// The title's moving picture: while the main menu shows (and no level is built), the edition's
// vehicle rides along a short rolling course of its own setting, dressed with the setting's
// scenery and mood, seen from the side as in play. The vehicle is drawn only (its kit's meshes on
// plain objects, placed as the template places its bodies), so nothing here has physics, sound or
// a controller that the flow, the traces or the bots could take for the player's vehicle. The
// course and its backdrop are the template `set` (content/course/TitleSet.json) with the setting's
// mood template (Mood<Setting>); both go as soon as the main menu hides. The title's flat backdrop
// and the flow's black cover under the menus are hidden while the picture shows and come back
// when it goes (or if it cannot be built).
//
// Content fields: set, backdrop.

#include <string>

#include "engine/core/Vector.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

namespace engine {
class Graphic;
}  // namespace engine

namespace game {

class TitleShow : public engine::Behaviour {
  RIDGERUN_COMPONENT(TitleShow, engine::Behaviour)

public:
  /// The title course's template (a Ground with a ground line and a Scenery beside it).
  engine::Ref<engine::GameObject> set;
  /// The main menu's flat backdrop, hidden while the picture shows.
  engine::Ref<engine::GameObject> backdrop;

  /// The vehicle's speed along the title course, metres per second.
  static constexpr float kSpeed = 8.f;

  static void Reflect(engine::TypeBuilder<TitleShow>& t);

  /// The title course while it is built, else nullptr.
  engine::GameObject* Set() const { return m_set.Get(); }
  /// The drawn vehicle riding it, else nullptr.
  engine::GameObject* Vehicle() const { return m_vehicle.Get(); }

protected:
  void LateUpdate() override;
  void OnDestroy() override;

private:
  bool Build();
  void TearDown();
  void Ride(float dt);

  engine::Ref<engine::GameObject> m_set;
  engine::Ref<engine::GameObject> m_mood;
  engine::Ref<engine::GameObject> m_vehicle;
  engine::Ref<engine::GameObject> m_rearWheel;
  engine::Ref<engine::GameObject> m_frontWheel;
  engine::Ref<engine::Graphic> m_cover;  // the flow's cover, cleared while the picture shows
  float m_coverAlpha = 1.f;
  std::vector<engine::Vector2> m_ground;  // the course's ground line, copied from its Ground
  float m_wheelRadius = 0.37f;
  float m_wheelBase = 1.3f;
  float m_distance = 0.f;
  float m_cameraY = 0.f;
  bool m_failed = false;  // tried and could not: not tried again until the menu shows anew
};

}  // namespace game
