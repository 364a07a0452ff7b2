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

template <typename T>
const T* ValueOf(const engine::Store::Snapshot& snapshot, const std::string& key) {
  const auto found = snapshot.values.find(key);
  return found == snapshot.values.end() ? nullptr : std::get_if<T>(&found->second);
}

// Free camera speeds, metres a second of real time.
constexpr float kFreeCameraAlong = 12.f;
constexpr float kFreeCameraDepth = 6.f;
// Slow motion's time scale.
constexpr float kSlowMotionScale = 0.25f;

void QueueKey(engine::InputState& input, engine::Key key, bool down) {
  engine::InputEvent event;
  event.type = down ? engine::InputEvent::Type::KeyDown : engine::InputEvent::Type::KeyUp;
  event.key = key;
  input.Queue(event);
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
  const std::string* text = ValueOf<std::string>(snapshot, game::ProgressKeys::RecordingOf(level));
  if (!best || !text) {
    err << "ridgerun: level " << level << " of the " << editionName
        << " edition has no best run to export yet: finish the level from its start first\n";
    return 1;
  }
  game::RecordingTextError readError;
  const std::optional<game::Recording> recording = game::TextToRecording(*text, &readError);
  if (!recording) {
    err << "ridgerun: level " << level << "'s best run in " << file.string() << " does not read ("
        << readError.ToString() << "); finish the level with a new best time to store a new one\n";
    return 1;
  }
  if (!game::TimeMatchesRecording(*best, *recording)) {
    err << "ridgerun: level " << level << "'s best time, " << game::TimeReadout(*best)
        << ", was set on a run resumed at a checkpoint, which keeps no whole recording (the stored best run lasts "
        << engine::FormatFixed(game::RecordingSeconds(*recording), 2)
        << " s); finish the level from its start with a new best time to export it\n";
    return 1;
  }
  game::RunFile run;
  run.edition = editionName;
  run.level = level;
  run.vehicle = std::string(game::VehicleKindName(edition));
  run.time = *best;
  run.recording = *text;
  // When the best time was ridden, from the record book; else now.
  run.date = game::UtcNowText();
  if (const std::string* book = ValueOf<std::string>(snapshot, game::ProgressKeys::Records(level)))
    for (const game::RecordEntry& entry : game::ParseRecordBook(*book))
      if (entry.time == *best) {
        run.date = entry.date;
        break;
      }
  if (!game::WriteRunFile(options.runFile, run, error)) {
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
  if (replay && options.edition.empty()) {
    if (!game::ParseEdition(run->edition)) {
      error = "run file " + path + ": its edition '" + run->edition + "' is not one of " + game::EditionList();
      return std::nullopt;
    }
    options.edition = run->edition;
  }
  const game::GameName edition = RunEdition(options);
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

void ReplayDirector::BeforeFrame(engine::Scene& scene, engine::InputState& input, double frameStart) {
  game::MenuManager* flow = scene.FindObjectOfType<game::MenuManager>();
  if (!flow) return;
  // The countdown starts by itself: Return at the tap prompt, as a pad player starts.
  if (!m_started) {
    if (flow->_LoadingLabel && flow->_LoadingLabel->GetText() == "Tap To Start") {
      QueueKey(input, engine::Key::Return, true);
      QueueKey(input, engine::Key::Return, false);
      m_started = true;
    }
    return;
  }
  const game::PlayButton* ghost = flow->_PlayButton.Get();
  if (!m_following) {
    if (ghost && ghost->Ghost()) Follow(scene);
    return;
  }
  if (m_finished) {
    if (m_headless && frameStart >= m_finishedAt + 1.0) {
      engine::InputEvent quit;
      quit.type = engine::InputEvent::Type::Quit;
      input.Queue(quit);
    }
    return;
  }
  m_playedSeconds += engine::Time::DeltaTime();
  if (m_playedSeconds >= m_finishSeconds) {
    // The clock stops at the run's own time, and the run stands at its finish.
    m_finished = true;
    m_finishedAt = frameStart;
    engine::Time::SetTimeScale(0.f);
    if (flow->_TimeLabel) flow->_TimeLabel->SetText(game::TimeReadout(m_finishSeconds));
    if (flow->_PlayButton && flow->_PlayButton->raceGapLabel) {
      flow->_PlayButton->raceGapLabel->SetText("FINISH " + game::TimeReadout(m_finishSeconds));
      flow->_PlayButton->raceGapLabel->GetGameObject().SetActive(true);
    }
    return;
  }
  Steer(scene, input);
}

void ReplayDirector::Follow(engine::Scene& scene) {
  game::MenuManager* flow = scene.FindObjectOfType<game::MenuManager>();
  engine::GameObject* ghost = flow && flow->_PlayButton ? flow->_PlayButton->Ghost() : nullptr;
  if (!ghost) return;
  m_following = true;
  // The rider's own vehicle stays at the start, unseen; the camera rides with the run instead.
  if (game::Motorcycle_Controller* vehicle = game::Motorcycle_Controller::Instance.Get())
    for (engine::MeshRenderer* renderer : vehicle->GetGameObject().GetComponentsInChildren<engine::MeshRenderer>(true))
      renderer->SetEnabled(false);
  if (game::CameraController* camera = game::CameraController::Instance.Get()) camera->target = &ghost->GetTransform();
  if (flow->_PlayButton->raceGapLabel) {
    flow->_PlayButton->raceGapLabel->SetText("REPLAY");
    flow->_PlayButton->raceGapLabel->GetGameObject().SetActive(true);
  }
}

void ReplayDirector::Steer(engine::Scene& scene, engine::InputState& input) {
  (void)scene;
  game::MenuManager* flow = scene.FindObjectOfType<game::MenuManager>();
  const bool paused = engine::Time::TimeScale() == 0.f;
  if (input.GetKeyDown(engine::Key::Tab) && !paused) {
    m_slow = !m_slow;
    engine::Time::SetTimeScale(m_slow ? kSlowMotionScale : 1.f);
  }
  game::CameraController* camera = game::CameraController::Instance.Get();
  engine::GameObject* ghost = flow && flow->_PlayButton ? flow->_PlayButton->Ghost() : nullptr;
  if (!camera || !ghost) return;
  if (input.GetKeyDown(engine::Key::F)) {
    m_freeCamera = !m_freeCamera;
    camera->target = m_freeCamera ? nullptr : &ghost->GetTransform();
  }
  if (!m_freeCamera) return;
  const float dt = engine::Time::UnscaledDeltaTime();
  const float along = (input.GetKey(engine::Key::Right) ? 1.f : 0.f) - (input.GetKey(engine::Key::Left) ? 1.f : 0.f);
  const float depth = (input.GetKey(engine::Key::Down) ? 1.f : 0.f) - (input.GetKey(engine::Key::Up) ? 1.f : 0.f);
  camera->GetTransform().Translate({along * kFreeCameraAlong * dt, 0.f, depth * kFreeCameraDepth * dt});
}

}  // namespace ridgerun
