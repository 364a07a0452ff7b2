#include "game/vehicle/RideDriver.h"

#include "engine/input/Input.h"
#include "engine/scene/Time.h"
#include "game/vehicle/Motorcycle_Controller.h"
#include "game/vehicle/VehicleEvents.h"

namespace game {

RIDGERUN_DEFINE_COMPONENT(RideDriver)

void RideDriver::Reflect(engine::TypeBuilder<RideDriver>& t) {
  t.Field("releaseAfterSeconds", &RideDriver::releaseAfterSeconds);
  t.Field("mapKeys", &RideDriver::mapKeys);
}

void RideDriver::Start() { m_releaseAt = engine::Time::GameTime() + releaseAfterSeconds; }

void RideDriver::Update() {
  Motorcycle_Controller* vehicle = Motorcycle_Controller::Instance.Get();
  if (!vehicle) return;
  if (!m_released && engine::Time::GameTime() >= m_releaseAt) {
    vehicle->UnFreezeWheels();
    m_released = true;
    // As at "GO": the flow controller, if there is one, starts the recording and the ghost.
    if (VehicleEvents* events = VehicleEvents::Listener()) events->WheelsReleased();
  }
  if (!mapKeys || !m_released) return;
  using engine::Key;
  using engine::Input::GetKey;
  vehicle->accelerate = GetKey(Key::Up) || GetKey(Key::W);
  vehicle->brake = GetKey(Key::Down) || GetKey(Key::S);
  vehicle->left = GetKey(Key::Left) || GetKey(Key::A);
  vehicle->right = GetKey(Key::Right) || GetKey(Key::D);
  vehicle->leftORright = vehicle->left || vehicle->right;
}

}  // namespace game
