/*
 * Moves a level's best run between an edition's progress store and a run file. Exporting looks up
 * three values of the level in a snapshot of the store, builds a run from them and writes it out,
 * and a failure on the way ends in an exit status. Playing goes the other way: the file is parsed
 * into a run and its recording, the options take over what the command line left open, and only
 * then is the run checked and packed for racing or replaying. That order matters, since the check
 * compares the run with the edition and level the options hold by then.
 */
#include "app/Runs.h"

#include <ostream>
#include <variant>

#include "app/Paths.h"
#include "app/Ride.h"
#include "app/StoreDump.h"
#include "engine/core/NumberText.h"
#include "engine/input/Input.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/store/Store.h"
#include "engine/ui/TextLabel.h"
#include "game/camera/CameraController.h"
#include "game/flow/Edition.h"
#include "game/flow/MenuManager.h"
#include "game/flow/Readouts.h"
#include "game/ghost/RecordingText.h"
#include "game/progress/ProgressKeys.h"
#include "game/runs/RecordBook.h"
#include "game/runs/RunFile.h"
#include "game/vehicle/Motorcycle_Controller.h"

namespace ridgerun {
namespace {

// Gives null both when the key is absent and when its value has another type. The pointer reaches
// into the snapshot, so it must not outlive it.
template <typename T>
const T* ValueOf(const engine::Store::Snapshot& snapshot, const std::string& key) {
  const auto found = snapshot.values.find(key);
  return found == snapshot.values.end() ? nullptr : std::get_if<T>(&found->second);
}

}  // namespace

int RunExportRun(const Options& options, std::ostream& out, std::ostream& err) {
  const auto storeFile = StoreFileToRead(options, err);
  if (!storeFile) return 2;
  const std::filesystem::path& file = *storeFile;
  const game::GameName edition = RunEdition(options);
  const std::string editionName(game::EditionName(edition));
  const int level = options.rideLevel;
  std::string error;
  const engine::Store::Snapshot snapshot = engine::Store::ReadSnapshot(file);
  if (snapshot.status != engine::Store::Snapshot::Status::Ok) {
    err << "ridgerun: cannot export a run: the " << editionName << " edition's progress store " << file.string()
        << " is " << (snapshot.status == engine::Store::Snapshot::Status::Missing ? "missing" : "damaged") << " ("
        << snapshot.problem << ")\n";
    return 1;
  }
  const float* best = ValueOf<float>(snapshot, game::ProgressKeys::Best(level));
  const std::optional<game::RunFile> run =
      game::BestRunFile(best, ValueOf<std::string>(snapshot, game::ProgressKeys::RecordingOf(level)),
                        ValueOf<std::string>(snapshot, game::ProgressKeys::Records(level)), editionName,
                        game::VehicleKindName(edition), level, error);
  if (!run) {
    err << "ridgerun: " << error << "\n";
    return 1;
  }
  if (!game::WriteRunFile(options.runFile, *run, error)) {
    err << "ridgerun: " << error << "\n";
    return 1;
  }
  out << "ridgerun: wrote level " << level << "'s best run (" << game::TimeReadout(*best) << ") to " << options.runFile
      << "\n";
  return 0;
}

std::optional<game::PlayButton::RaceRun> ReadRunToPlay(Options& options, std::string& error) {
  const bool replay = options.command == Command::Replay;
  const std::string& path = replay ? options.runFile : options.raceFile;
  game::Recording recording;
  const std::optional<game::RunFile> run = game::ReadRunFile(path, error, &recording);
  if (!run) return std::nullopt;
  // Only a replay without --edition adopts the file's edition. The name is parsed before it is
  // stored, because RunEdition works from these options just below.
  if (replay && options.edition.empty()) {
    if (!game::ParseEdition(run->edition)) {
      error = "run file " + path + ": its edition '" + run->edition + "' is not one of " + game::EditionList();
      return std::nullopt;
    }
    options.edition = run->edition;
  }
  const game::GameName edition = RunEdition(options);
  // With no level given, the check below compares the file's level with itself. With level 3 given
  // and a file for level 5, the check gets 3 and the run's 5.
  if (!options.rideLevelGiven) options.rideLevel = run->level;
  if (!game::CheckRunFits(*run, path, game::EditionName(edition), game::VehicleKindName(edition), options.rideLevel,
                          error))
    return std::nullopt;
  game::PlayButton::RaceRun race;
  race.recording = std::move(recording);
  race.seconds = run->time;
  race.level = run->level;
  race.tinted = !replay;
  return race;
}

}  // namespace ridgerun
