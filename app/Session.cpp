#include "app/Session.h"

#include "app/Paths.h"
#include "app/Ride.h"

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/services/AdServices.h"
#include "engine/services/UrlOpener.h"
#include "engine/store/DataDir.h"
#include "engine/store/Store.h"

namespace ridgerun {

std::unique_ptr<Session> Session::Open(const Options& options, std::string& error) {
  std::optional<std::string_view> flag;
  if (!options.dataDir.empty()) flag = options.dataDir;
  const auto folder = engine::ResolveDataDir(flag, error);
  if (!folder) return nullptr;
  std::unique_ptr<Session> session(new Session());
  const game::GameName edition = RunEdition(options);
  std::string adoptError;
  if (!AdoptSharedStore(*folder, edition, adoptError)) engine::Log::Warning("store", adoptError);
  session->m_store = engine::Store::Open(EditionStoreFile(*folder, edition));
  engine::ads::SetAvailability(AdsAvailability(options));
  if (options.headless) {
    engine::AudioDevice::OpenSilent();
    engine::UrlOpener::SetMode(engine::UrlOpenMode::Record);
  } else {
    engine::AudioDevice::OpenSystem();  // no sound card: runs silent after one log line
  }
  return session;
}

Session::~Session() {
  m_store.reset();
  engine::AudioDevice::Close();
}

}  // namespace ridgerun
