/*
 * Keeps the listener in a single file-local slot, reached through three static functions, so
 * callers need not know the listener's concrete type.
 */
#include "game/vehicle/VehicleEvents.h"

#include "engine/scene/ListenerSlot.h"

namespace game {
namespace {
engine::ListenerSlot<VehicleEvents> g_listener;
}  // namespace

VehicleEvents* VehicleEvents::Listener() { return g_listener.Get(); }
void VehicleEvents::Listen(VehicleEvents& events, engine::Object& owner) { g_listener.Set(events, owner); }
void VehicleEvents::StopListening(const VehicleEvents& events) { g_listener.Clear(events); }

}  // namespace game
