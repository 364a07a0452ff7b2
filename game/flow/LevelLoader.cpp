#include "game/flow/LevelLoader.h"

#include <filesystem>
#include <string_view>

#include "engine/content/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/ObjectStore.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/spline/SplinePath.h"
#include "engine/store/Store.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Notice.h"
#include "game/camera/CameraController.h"
#include "game/contract/CourseContract.h"
#include "game/flow/FlowScreens.h"
#include "game/flow/KeysHint.h"
#include "game/flow/MenuManager.h"
#include "game/flow/ProgressKeys.h"
#include "game/flow/Readouts.h"
#include "game/flow/RestoredCheckpoint.h"
#include "game/flow/Settings.h"
#include "game/flow/TouchButtons.h"
#include "game/progress/ProgressStore.h"
#include "game/vehicle/DrawnParts.h"
#include "game/vehicle/Motorcycle_Controller.h"

namespace game {
namespace {

using flow::FrameStep;
using flow::Hide;
using flow::PlayOnce;

void SetText(const engine::Ref<engine::TextLabel>& label, const std::string& text) {
  if (label) label->SetText(text);
}

// The load screen's label: its notices ("LOADING", "Tap To Start") at the size the scene gives,
// the countdown's "3", "2", "1", "GO" much larger, in the middle of the screen where the eye is.
constexpr float kCountdownScale = 2.2f;

void SetLoadText(const engine::Ref<engine::TextLabel>& label, const std::string& text, bool countdown,
                 float& noticeSize) {
  if (!label) return;
  if (noticeSize <= 0.f) noticeSize = label->fontSize;
  label->fontSize = countdown ? noticeSize * kCountdownScale : noticeSize;
  label->SetText(text);
}

}  // namespace

void LevelLoader::Load(int levelNumber) {
  m_flow.StopAllRoutines();
  m_promptWaiting = false;
  // A ghost still playing from the previous level would stay frozen in the new one (StartPlay
  // at "GO" would only pause it): it goes with the old level.
  if (m_flow._PlayButton) m_flow._PlayButton->RemoveGhost();
  m_flow.StartRoutine(LoadRoutine(levelNumber, false));
}

void LevelLoader::NoteFrameInput() {
  if (!m_promptWaiting) return;
  if (engine::Input::GetKeyDown(engine::Key::Escape)) m_escapeNoted = true;
  if (flow::PrimaryPressBegan() || engine::Input::GetKeyDown(engine::Key::Return)) m_tapNoted = true;
}

void LevelLoader::Restart() {
  CountRestartForTip();
  if (!Settings::Current().quickRestart) {
    Load(m_flow._LevelNumber);
    return;
  }
  m_flow.StopAllRoutines();
  if (m_flow._PlayButton) m_flow._PlayButton->RemoveGhost();
  m_flow.StartRoutine(LoadRoutine(m_flow._LevelNumber, true));
}

void LevelLoader::CountRestartForTip() {
  Settings& settings = Settings::Current();
  if (settings.quickRestart || settings.quickRestartTold) return;
  const double now = engine::Time::UnscaledTime();
  m_recentRestarts.push_back(now);
  std::erase_if(m_recentRestarts, [now](double t) { return now - t > MenuManager::kRestartTipWindow; });
  if (int(m_recentRestarts.size()) < MenuManager::kRestartsBeforeTip) return;
  settings.quickRestartTold = true;
  std::string error;
  if (!SettingsFile::Save(error)) engine::Log::Warning("settings", error);
  engine::Notice::Show("Tip: QUICK RESTART in SETTINGS skips the wait when you retry", 4.f);
}

engine::Routine LevelLoader::LoadRoutine(int levelNumber, bool quick) {
  MenuManager& f = m_flow;
  // The account's user name goes; the frame ends before anything else changes.
  if (f._UserText) f._UserText->GetGameObject().SetActive(false);
  Hide(f._LogOutButton);
  co_await engine::WaitEndOfFrame();

  // Cover the view at once and take the previous vehicle away.
  engine::Scene& scene = *f.GetGameObject().GetScene();
  f.m_states.BeginLoading();
  SetLoadText(f._LoadingLabel, "LOADING", false, m_noticeSize);
  // Clears the checkpoint of the level played until now, before the number changes. The first
  // load after the start has played nothing yet: the stored attempt is an earlier run's, stored
  // with its level's checkpoint, and stays when that is the level now loaded.
  const bool earlierRunsLevel = f._LevelNumber == 0 && ProgressStore(&scene).Has(ProgressKeys::CheckPoint(levelNumber));
  if (f._LevelNumber != levelNumber && !earlierRunsLevel) f.m_run.DeleteCheckpoint();
  f._LevelNumber = levelNumber;
  // A quick restart takes the old vehicle and level away at the end of their frames and waits no
  // longer than that: the view is covered, and the new level is built two frames on.
  const float removeAfter = quick ? 0.f : 0.1f;
  if (engine::GameObject* previous = scene.FindWithTag("Player")) {
    // The tag marks every part of a vehicle; the copy as a whole goes.
    engine::Transform* root = previous->GetTransform().Root();
    scene.Destroy(root ? root->GetGameObject() : *previous, removeAfter);
  }
  if (quick) {
    co_await engine::WaitEndOfFrame();
  } else {
    co_await engine::WaitSeconds(f.loadPauseSeconds);
  }

  // The old level goes; the new one's template is fetched.
  for (engine::GameObject* level : scene.FindGameObjectsWithTag(CourseContract::kLevelTag))
    scene.Destroy(*level, removeAfter);
  const std::string templateName = f.rideCourse.empty() ? CourseContract::LevelTemplate(levelNumber) : f.rideCourse;
  engine::ResourceStore* resources = engine::ResourceStore::For(&scene);
  engine::Template* levelTemplate = resources ? resources->GetTemplate(templateName) : nullptr;
  if (resources) ReportSharedCourses(*resources);
  if (quick) {
    co_await engine::WaitEndOfFrame();
  } else {
    co_await engine::WaitSeconds(f.loadPauseSeconds);
  }

  if (!BuildLevel(levelTemplate ? &levelTemplate->Root() : nullptr, levelNumber)) co_return;
  co_await engine::WaitEndOfFrame();

  // The tap prompt, then a press that begins in a frame in which the check runs. Return (a game
  // controller's A) starts too, for players without a pointer.
  // A quick restart skips the prompt: the player is already at the keys.
  if (quick) {
    SetLoadText(f._LoadingLabel, "3", true, m_noticeSize);
  } else {
    SetLoadText(f._LoadingLabel, "Tap To Start", false, m_noticeSize);
    m_promptWaiting = true;
    m_tapNoted = m_escapeNoted = false;
    while (true) {
      const bool escape = m_escapeNoted || engine::Input::GetKeyDown(engine::Key::Escape);
      const bool tap = m_tapNoted || flow::PrimaryPressBegan() || engine::Input::GetKeyDown(engine::Key::Return);
      m_tapNoted = m_escapeNoted = false;
      // Escape (a game controller's B) here goes back to the level select: the player chose the
      // wrong level, or only looked.
      if (escape) {
        m_promptWaiting = false;
        f.m_states.AbandonLoading();
        f.LoadLevelSelect();
        co_return;
      }
      if (tap) {
        m_promptWaiting = false;
        SetLoadText(f._LoadingLabel, "3", true, m_noticeSize);
        break;
      }
      co_await engine::WaitPhysicsStep();
    }
    co_await engine::WaitEndOfFrame();
  }

  // The countdown: "3", "2", "1" half a second apart (a quick restart's much closer), each with
  // a click; the first in-game screen comes up at "1".
  const float step = quick ? MenuManager::kQuickCountdownStep : 0.5f;
  PlayOnce(f._SFXSource, f._ButtonClip);
  co_await engine::WaitSeconds(step);
  SetLoadText(f._LoadingLabel, "2", true, m_noticeSize);
  PlayOnce(f._SFXSource, f._ButtonClip);
  co_await engine::WaitSeconds(step);
  SetLoadText(f._LoadingLabel, "1", true, m_noticeSize);
  PlayOnce(f._SFXSource, f._ButtonClip);
  f.m_states.ShowFirstGameScreen();
  co_await engine::WaitSeconds(step);

  // "GO": the vehicle is released, and play runs from the next frame.
  PlayOnce(f._SFXSource, f._CountDownClip);
  SetLoadText(f._LoadingLabel, "GO", true, m_noticeSize);
  if (Motorcycle_Controller* vehicle = Motorcycle_Controller::In(&scene)) vehicle->UnFreezeWheels();
  f.m_states.Go();
  // The first ride of a session tells which keys do what (a finger player has the buttons).
  static bool keysTold = false;
  if (!keysTold && !TouchButtons::Wanted()) {
    keysTold = true;
    engine::Notice::Show(KeysHintText(), 6.f);
  }
  if (f._PlayButton) {
    f._PlayButton->StartRecording();
    f._PlayButton->StartPlay();
  }

  // The first in-game screen dims, one frame's step at a time, from 1 to the first value above
  // 0.3, and stays there.
  engine::CanvasGroup* group = f._GameScreen1 ? f._GameScreen1->GetComponent<engine::CanvasGroup>() : nullptr;
  float fade = 1.f;
  do {
    if (group) group->alpha = fade;
    fade -= FrameStep();
    co_await engine::WaitEndOfFrame();
  } while (fade > 0.3f);
}

void LevelLoader::ReportSharedCourses(const engine::ResourceStore& resources) const {
  static bool told = false;
  if (told) return;
  told = true;
  const std::string setting = SettingName(m_flow._GameName);
  for (const std::filesystem::path& folder : resources.SearchPaths())
    if (folder.filename() == setting && folder.parent_path().filename() == "settings") return;
  engine::Log::Info("flow", "the " + setting + " setting has no courses of its own yet: riding the shipped courses");
}

bool LevelLoader::BuildLevel(engine::GameObject* levelTemplate, int levelNumber) {
  MenuManager& f = m_flow;
  engine::Scene& scene = *f.GetGameObject().GetScene();
  const std::string level = CourseContract::LevelTemplate(levelNumber);
  if (!levelTemplate) {
    engine::Log::Warning("flow", "no level template \"" + level + "\": back to the level select");
    f.m_states.AbandonLoading();
    f.LoadLevelSelect();
    return false;
  }
  scene.Instantiate(*levelTemplate, {}, engine::Quaternion::Identity());
  const engine::GameObject* start = scene.Find(CourseContract::kStartPosition);

  engine::Store& store = ProgressStore(&scene);
  const std::string checkpointKey = ProgressKeys::CheckPoint(f._LevelNumber);
  engine::GameObject* checkpoint = nullptr;
  if (store.Has(checkpointKey)) {
    const std::string name = store.ReadText(checkpointKey);
    checkpoint = name.empty() ? nullptr : scene.Find(name);
    if (!checkpoint)
      engine::Log::Warning(
          "flow", "the stored checkpoint \"" + name + "\" is not in " + level + ": starting at the level's start");
  }

  // Where the vehicle goes when there is no checkpoint: the start, or 2 m above the level's
  // origin when the level has no start position.
  engine::Vector3 startAt{0.f, 2.f, 0.f};
  if (start) {
    startAt = start->GetTransform().Position();
  } else {
    engine::Log::Warning("flow", level + " has no object named \"" + std::string(CourseContract::kStartPosition) +
                                     "\": starting 2 m above its origin");
  }

  const engine::GameObject* vehicleTemplate = f._MotorCycleTemplate.Get();
  if (!vehicleTemplate) engine::Log::Warning("flow", "no vehicle template for this edition: the level has no vehicle");
  auto createVehicle = [&](engine::Vector3 at) {
    if (!vehicleTemplate) return;
    engine::GameObject& vehicle = scene.Instantiate(*vehicleTemplate, at, engine::Quaternion::Identity());
    DressVehicle(vehicle, vehicleTemplate->Name());
  };
  if (checkpoint) {
    // A restart at the checkpoint: it is shown as reached and cannot fire again.
    if (auto* collider = checkpoint->GetComponent<engine::Collider>()) collider->SetEnabled(false);
    if (RestoredCheckpoint* restored = RestoredCheckpoint::On(*checkpoint)) restored->ShowRestored();
    createVehicle(checkpoint->GetTransform().Position() + engine::Vector3{0.f, 2.f, 0.f});
    f._LevelTimer = store.ReadFloat(ProgressKeys::CheckPointTime(f._LevelNumber));
    store.WriteText(ProgressKeys::kCurrentCheckpoint, store.ReadText(checkpointKey));
    store.Save();
  } else {
    createVehicle(startAt);
    f._LevelTimer = 0.f;
    store.Delete(ProgressKeys::kCurrentCheckpoint);
  }

  engine::GameObject* finish = scene.FindWithTag(CourseContract::kFinishTag);
  if (!finish)
    engine::Log::Warning("flow", level + " has no object tagged \"" + std::string(CourseContract::kFinishTag) +
                                     "\": no distance read-out");
  engine::Transform* player = nullptr;
  if (Motorcycle_Controller* vehicle = Motorcycle_Controller::In(&scene))
    if (engine::Rigidbody* body = vehicle->body.Get()) player = &body->GetTransform();
  f.m_run.SetReadoutTargets(finish ? &finish->GetTransform() : nullptr, player);
  f.m_run.ShowReadouts();
  SetText(f._LevelLabel, "Level " + std::to_string(f._LevelNumber));
  f._Crashed = false;

  const engine::GameObject* path = scene.Find(CourseContract::kCameraSpline);
  engine::SplinePath* spline = path ? path->GetComponent<engine::SplinePath>() : nullptr;
  if (!spline)
    engine::Log::Warning("flow", level + " has no \"" + std::string(CourseContract::kCameraSpline) +
                                     "\" with a path: the camera keeps its place");
  if (CameraController* chase = CameraController::In(&scene)) chase->_CameraSpline = spline;

  if (f._Overlay) f._Overlay->CrossFadeAlpha(0.01f, 3.f, false);
  if (engine::CanvasGroup* group = f._GameScreen1 ? f._GameScreen1->GetComponent<engine::CanvasGroup>() : nullptr)
    group->alpha = 1.f;
  Hide(f._PortalButton1);
  Hide(f._PortalButton2);
  f.StartRoutine(f.FadeMusic(false));
  f.m_states.HideLoadingImage();
  return true;
}

}  // namespace game
