/*
 * Passes one body's contacts on to the vehicle's VehicleAudio. Listen has to come first: until it
 * has set the vehicle, and until that vehicle has its audio, both collision handlers return at
 * once. They report a wheel's touch before they test `crashed`, so touches count during the ride
 * while hits and slides wait for the crash.
 */
#include "game/vehicle/ImpactSound.h"

#include <cmath>

#include "engine/physics/Collision.h"
#include "game/vehicle/Motorcycle_Controller.h"

namespace game {

RIDGERUN_DEFINE_COMPONENT(ImpactSound)

void ImpactSound::Reflect(engine::TypeBuilder<ImpactSound>&) {}

void ImpactSound::Listen(Motorcycle_Controller& vehicle, VehicleAudio::Impact kind, bool wheel) {
  m_vehicle = &vehicle;
  m_kind = kind;
  m_wheel = wheel;
}

void ImpactSound::OnCollisionEnter(const engine::Collision& collision) {
  Motorcycle_Controller* vehicle = m_vehicle.Get();
  if (!vehicle || !vehicle->Audio()) return;
  if (m_wheel) vehicle->Audio()->WheelTouches();
  if (!vehicle->crashed) return;
  // How fast the surfaces closed: the approach speed along the first contact's normal, or the
  // whole relative speed when the contact came without points.
  const engine::Vector3 v = collision.relativeVelocity;
  const float speed =
      collision.contacts.empty() ? v.Magnitude() : std::fabs(engine::Vector3::Dot(v, collision.contacts[0].normal));
  vehicle->Audio()->Hit(m_kind, speed);
}

void ImpactSound::OnCollisionStay(const engine::Collision& collision) {
  Motorcycle_Controller* vehicle = m_vehicle.Get();
  if (!vehicle || !vehicle->Audio()) return;
  if (m_wheel) vehicle->Audio()->WheelTouches();
  if (!vehicle->crashed || collision.contacts.empty()) return;
  const engine::Vector3 v = collision.relativeVelocity;
  const engine::Vector3 n = collision.contacts[0].normal;
  // Takes the normal part out of the velocity: v (3, -4, 0) on n (0, 1, 0) leaves (3, 0, 0), a
  // slide of 3.
  vehicle->Audio()->Slide((v - n * engine::Vector3::Dot(v, n)).Magnitude());
}

}  // namespace game
