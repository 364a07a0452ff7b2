/*
 * Plays a stored run by driving the game's own flow. Watch gives the run to the PlayButton on the
 * same object, starts the Director routine and asks for the level. Director waits for the tap
 * prompt and then for the ghost, follows the ghost until the run's time is used up, and holds the
 * finish until a menu or the load screen shows. While the run plays it calls Steer once a frame
 * for the slow motion and camera keys.
 */
#include "game/records/RunReplay.h"

#include "engine/input/Input.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/ui/TextLabel.h"
#include "game/camera/CameraController.h"
#include "game/flow/FlowScreens.h"
#include "game/flow/MenuManager.h"
#include "game/flow/Readouts.h"
#include "game/vehicle/Motorcycle_Controller.h"

namespace game {
namespace {

void QueueKey(engine::InputState& input, engine::Key key, bool down) {
  engine::InputEvent event;
  event.type = down ? engine::InputEvent::Type::KeyDown : engine::InputEvent::Type::KeyUp;
  event.key = key;
  input.Queue(event);
}

void Caption(PlayButton& ghost, const std::string& text) {
  if (!ghost.raceGapLabel) return;
  ghost.raceGapLabel->SetText(text);
  ghost.raceGapLabel->GetGameObject().SetActive(true);
}

}  // namespace

RIDGERUN_DEFINE_COMPONENT(RunReplay)

void RunReplay::Watch(PlayButton::RaceRun run, bool quitAtEnd) {
  MenuManager* flow = GetGameObject().GetComponent<MenuManager>();
  PlayButton* ghost = GetGameObject().GetComponent<PlayButton>();
  if (!flow || !ghost) return;
  run.tinted = false;  // the run itself, not a rival
  m_finishSeconds = run.seconds;
  // Read before the move below, which leaves `run` without its contents.
  const int level = run.level;
  ghost->SetRace(std::move(run));
  m_quitAtEnd = quitAtEnd;
  m_watching = true;
  m_finished = false;
  m_slow = false;
  m_freeCamera = false;
  // Ends a Director still going from an earlier Watch; two at once would both queue keys and clear
  // the race.
  StopAllRoutines();
  StartRoutine(Director());
  flow->LoadLevel(level);
}

engine::Routine RunReplay::Director() {
  MenuManager* flow = GetGameObject().GetComponent<MenuManager>();
  PlayButton* playButton = GetGameObject().GetComponent<PlayButton>();
  engine::Scene* scene = GetScene();
  const auto leftPlay = [&] {
    return flow::IsShown(flow->_LevelSelect) || flow::IsShown(flow->_MainMenu) || flow::IsShown(flow->_LoadScreen);
  };
  // The countdown starts by itself: Return at the tap prompt, as a pad player starts.
  while (!flow->_LoadingLabel || flow->_LoadingLabel->GetText() != "Tap To Start") co_await engine::WaitNextFrame();
  // Press and release are queued together, so the key does not stay held into the ride.
  QueueKey(scene->Input(), engine::Key::Return, true);
  QueueKey(scene->Input(), engine::Key::Return, false);
  while (!playButton->Ghost()) co_await engine::WaitNextFrame();

  // The rider's own vehicle stays at the start, unseen, and its standing still is kept nowhere.
  playButton->isRecording = false;
  if (Motorcycle_Controller* vehicle = Motorcycle_Controller::In(scene))
    for (engine::MeshRenderer* renderer : vehicle->GetGameObject().GetComponentsInChildren<engine::MeshRenderer>(true))
      renderer->SetEnabled(false);
  if (CameraController* camera = CameraController::In(scene)) camera->target = &playButton->Ghost()->GetTransform();
  Caption(*playButton, kCaption);

  // Counts scaled time, so a pause adds nothing and slow motion stretches the wait: at a scale of
  // 0.25, a 20 second run takes 80 real seconds.
  float played = 0.f;
  while (played < m_finishSeconds && playButton->Ghost() && !leftPlay()) {
    Steer();
    co_await engine::WaitNextFrame();
    played += engine::Time::DeltaTime();
  }
  // The loop also ends when the ghost is gone or the level was left; neither counts as finished.
  if (playButton->Ghost() && !leftPlay()) {
    // The clock stops on the run's own time, and the run stands at its finish.
    m_finished = true;
    engine::Time::SetTimeScale(0.f);
    const std::string time = TimeReadout(m_finishSeconds);
    Caption(*playButton, kFinishCaption + time);
    // Real time, because the time scale is now 0 and scaled time would never reach the extra
    // second.
    const double endAt = engine::Time::UnscaledTime();
    while (!leftPlay()) {
      if (flow->_TimeLabel) flow->_TimeLabel->SetText(time);
      if (m_quitAtEnd && engine::Time::UnscaledTime() >= endAt + 1.0) {
        engine::InputEvent quit;
        quit.type = engine::InputEvent::Type::Quit;
        scene->Input().Queue(quit);
      }
      co_await engine::WaitNextFrame();
    }
  }
  // Leaving the level ends the replay: later rides race the stored ghost again.
  playButton->SetRace(std::nullopt);
  if (playButton->raceGapLabel) playButton->raceGapLabel->GetGameObject().SetActive(false);
  // Cleared after the race is dropped, since RunsMenu::Update keeps its hands off the race while
  // this is true. m_finished keeps its value until the next Watch.
  m_watching = false;
}

void RunReplay::Steer() {
  PlayButton* playButton = GetGameObject().GetComponent<PlayButton>();
  engine::GameObject* ghost = playButton ? playButton->Ghost() : nullptr;
  // Steer also runs during a pause. Tab is ignored then, because setting a time scale would start
  // the clock again.
  const bool paused = engine::Time::TimeScale() == 0.f;
  if (engine::Input::GetKeyDown(engine::Key::Tab) && !paused) {
    m_slow = !m_slow;
    engine::Time::SetTimeScale(m_slow ? kSlowMotionScale : 1.f);
  }
  CameraController* camera = CameraController::In(GetScene());
  if (!camera || !ghost) return;
  if (engine::Input::GetKeyDown(engine::Key::F)) {
    m_freeCamera = !m_freeCamera;
    camera->target = m_freeCamera ? nullptr : &ghost->GetTransform();
  }
  if (!m_freeCamera) return;
  // Real time keeps the camera's speed the same in slow motion and while paused: a 0.02 second
  // frame moves it 0.24 m along the course. Opposite arrows cancel out.
  const float dt = engine::Time::UnscaledDeltaTime();
  const auto held = [](engine::Key k) { return engine::Input::GetKey(k) ? 1.f : 0.f; };
  const float along = held(engine::Key::Right) - held(engine::Key::Left);
  const float depth = held(engine::Key::Down) - held(engine::Key::Up);
  camera->GetTransform().Translate({along * kFreeCameraAlong * dt, 0.f, depth * kFreeCameraDepth * dt});
}

}  // namespace game
