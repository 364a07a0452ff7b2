/*
 * Start fixes a release time on the game clock, and Update works in two phases around it: before
 * the release it writes no input flags, and from the release frame on it copies the key states to
 * the vehicle when mapKeys is set.
 */
#include "game/vehicle/RideDriver.h"

#include "engine/input/Input.h"
#include "engine/scene/Time.h"
#include "game/flow/MenuManager.h"
#include "game/vehicle/Motorcycle_Controller.h"

namespace game {

RIDGERUN_REGISTER_COMPONENT(RideDriver)

void RideDriver::Reflect(engine::TypeBuilder<RideDriver>& t) {
  t.Field("releaseAfterSeconds", &RideDriver::releaseAfterSeconds);
  t.Field("mapKeys", &RideDriver::mapKeys);
}

void RideDriver::Start() { m_releaseAt = engine::Time::GameTime() + releaseAfterSeconds; }

void RideDriver::Update() {
  // Looked up afresh each frame. If no vehicle exists when the release time passes, the release
  // waits for the first frame that has one.
  Motorcycle_Controller* vehicle = Motorcycle_Controller::Instance.Get();
  if (!vehicle) return;
  if (!m_released && engine::Time::GameTime() >= m_releaseAt) {
    vehicle->UnFreezeWheels();
    m_released = true;
    // As at "GO": the attempt is recorded and the stored ghost, if any, rides along.
    if (MenuManager* flow = MenuManager::Instance.Get())
      if (PlayButton* ghost = flow->_PlayButton.Get()) {
        ghost->StartRecording();
        ghost->StartPlay();
      }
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
