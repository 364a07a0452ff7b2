/*
 * Keeps the current host in one slot shared by the whole program; registering, dropping and lookup
 * all go through it.
 */
#include "game/ghost/GhostHost.h"

#include "engine/scene/ListenerSlot.h"

namespace game {
namespace {
engine::ListenerSlot<GhostHost> g_host;
}  // namespace

GhostHost* GhostHost::Current() { return g_host.Get(); }
void GhostHost::Listen(GhostHost& host, engine::Object& owner) { g_host.Set(host, owner); }
void GhostHost::StopListening(const GhostHost& host) { g_host.Clear(host); }

}  // namespace game
