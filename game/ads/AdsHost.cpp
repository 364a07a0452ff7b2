#include "game/ads/AdsHost.h"

namespace game {
namespace {
// The host and the object that carries it: a destroyed owner silences the host.
AdsHost* g_host = nullptr;
engine::Ref<engine::Object> g_owner;
}  // namespace

AdsHost* AdsHost::Current() { return g_owner ? g_host : nullptr; }

void AdsHost::Serve(AdsHost& host, engine::Object& owner) {
  g_host = &host;
  g_owner = &owner;
}

void AdsHost::StopServing(const AdsHost& host) {
  if (g_host != &host) return;
  g_host = nullptr;
  g_owner = nullptr;
}

}  // namespace game
