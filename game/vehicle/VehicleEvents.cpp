#include "game/vehicle/VehicleEvents.h"

namespace game {
namespace {
// The listener and the object that carries it: a destroyed owner silences the listener without
// it having to say so.
VehicleEvents* g_listener = nullptr;
engine::Ref<engine::Object> g_owner;
}  // namespace

VehicleEvents* VehicleEvents::Listener() { return g_owner ? g_listener : nullptr; }

void VehicleEvents::Listen(VehicleEvents& events, engine::Object& owner) {
  g_listener = &events;
  g_owner = &owner;
}

void VehicleEvents::StopListening(const VehicleEvents& events) {
  if (g_listener != &events) return;
  g_listener = nullptr;
  g_owner = nullptr;
}

}  // namespace game
