#include "app/Session.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/Paths.h"
#include "app/Ride.h"
#include "app/SoundRecorder.h"

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/services/UrlOpener.h"
#include "engine/store/DataDir.h"
#include "engine/store/Store.h"
#include "game/adservices/AdServices.h"
#include "game/flow/Settings.h"

namespace ridgerun {
namespace {

// Where a headless run keeps its throwaway store: TMPDIR when set, else /dev/shm (memory) when it
// is there to write in, else the system's temporary folder.
std::filesystem::path ScratchBase() {
  const char* tmpdir = std::getenv("TMPDIR");
  if (!(tmpdir && *tmpdir) && ::access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

}  // namespace

std::unique_ptr<Session> Session::Open(const Options& options, std::string& error) {
  std::unique_ptr<Session> session(new Session());
  std::optional<std::string_view> flag;
  if (!options.dataDir.empty()) flag = options.dataDir;
  const game::GameName edition = RunEdition(options);
  const char* env = std::getenv("RIDGERUN_DATA_DIR");
  // A replay only watches: it keeps nothing, whether in a window or not.
  const bool keepsNothing = options.command == Command::Replay ? !flag : options.headless && !flag && !(env && *env);
  if (keepsNothing) {
    // Tests, bots and checks run headless: unless told where, they keep progress in a folder of
    // their own that goes away at exit, never in the player's store.
    // In memory where the system offers a folder for it (and TMPDIR does not say otherwise):
    // the store's writes wait for no disk, and nothing of it has to outlive the run anyway.
    const std::filesystem::path base = ScratchBase();
    std::string tmpl = (base / "ridgerun-headless-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
      error = "cannot make a temporary folder for the progress of a headless run in " + base.string() + ": " +
              std::strerror(errno) + "; pass --data-dir DIR";
      return nullptr;
    }
    session->m_tempFolder = tmpl;
    session->m_store = OpenEditionStore(tmpl, edition);
  } else {
    const auto folder = engine::ResolveDataDir(flag, error);
    if (!folder) return nullptr;
    session->m_store = OpenEditionStore(*folder, edition);
    // A headless run told where to keep progress (a test, a bot) that cannot keep it there
    // fails rather than passing with nothing saved; a window plays on, in memory only.
    if (options.headless && !session->m_store->IsPersistent())
      session->m_storeProblem = "cannot keep progress in " + folder->string() + ": " + session->m_store->Problem();
  }
  // The player's settings: headless runs read and write them only where --config-dir says, so
  // that tests and bots never change the player's own.
  if (options.headless && options.configDir.empty()) {
    game::SettingsFile::UseNone();
    game::Settings::Current() = game::Settings();
  } else {
    std::string folderError;
    std::optional<std::string_view> configFlag;
    if (!options.configDir.empty()) configFlag = options.configDir;
    if (const auto configFolder = game::SettingsFile::ResolveFolder(configFlag, folderError)) {
      game::SettingsFile::Load(*configFolder);
    } else {
      engine::Log::Warning("settings", folderError + "; using the default settings");
      game::SettingsFile::UseNone();
    }
  }
  game::ApplySoundSettings(game::Settings::Current());
  game::ads::SetAvailability(AdsAvailability(options));
  if (options.headless) {
    // A recorded run mixes offline, frame by frame (app/SoundRecorder.h); any other is silent.
    if (options.soundFile.empty()) {
      engine::AudioDevice::OpenSilent();
    } else if (!engine::AudioDevice::OpenLoopback(SoundRecorder::kRateHz)) {
      error = "--sound needs OpenAL's loopback mixer (ALC_SOFT_loopback), which this OpenAL does not have";
      return nullptr;
    }
    engine::UrlOpener::SetMode(engine::UrlOpenMode::Record);
  } else {
    engine::AudioDevice::OpenSystem();  // no sound card: runs silent after one log line
  }
  return session;
}

void Session::HandTo(engine::Scene& scene) const {
  if (m_store) scene.Services().Provide<engine::Store>(*m_store);
}

Session::~Session() {
  m_store.reset();
  engine::AudioDevice::Close();
  if (!m_tempFolder.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(m_tempFolder, ec);
  }
}

}  // namespace ridgerun
