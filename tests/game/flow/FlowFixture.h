#pragma once
// A game scene cut down to what the flow controller's loop touches: the flow object with its
// screens, the two read-out labels and the two audio sources, a vehicle, and an in-memory
// progress store. Frames run through the real engine loop with queued input.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "game/flow/MenuManager.h"
#include "game/vehicle/Motorcycle_Controller.h"

namespace game {

// The flow's private state that the tests look at or set up (level loading sets the read-out
// targets in the full game).
struct MenuManagerTestAccess {
  static float RestartTimer(const MenuManager& m) { return m.m_run.m_restartTimer; }
  static int DeathCount(const MenuManager& m) { return m.m_run.m_deathCount; }
  static void SetDeathCount(MenuManager& m, int n) { m.m_run.m_deathCount = n; }
  static void SetReadoutTargets(MenuManager& m, engine::Transform* finish, engine::Transform* player) {
    m.m_run.SetReadoutTargets(finish, player);
  }
  static engine::RoutineHandle StartFade(MenuManager& m, bool fadeIn) { return m.StartRoutine(m.FadeMusic(fadeIn)); }
};

}  // namespace game

namespace flowtest {

inline constexpr double kFrame = 1.0 / 60.0;

/// Whether any captured line contains `part`.
inline bool Logged(const engine::LogCapture& log, std::string_view part) {
  for (const engine::LogLine& line : log.Lines())
    if (line.text.find(part) != std::string::npos) return true;
  return false;
}

class FlowFixture : public ::testing::Test {
protected:
  std::unique_ptr<engine::Store> store = engine::Store::OpenInMemory();
  engine::Scene scene;
  game::MenuManager* flow = nullptr;
  game::Motorcycle_Controller* vehicle = nullptr;
  engine::GameObject* flowObject = nullptr;

  FlowFixture() { engine::Log::SetStderr(false); }
  ~FlowFixture() override { engine::Log::SetStderr(true); }

  engine::Ref<engine::GameObject> Screen(const std::string& name, bool shown) {
    engine::GameObject& o = scene.CreateObject(name);
    o.SetActive(shown);
    return &o;
  }

  engine::TextLabel* Label(const std::string& name, engine::GameObject& parent) {
    engine::GameObject& o = parent.CreateChild(name);
    o.AddComponent<engine::RectTransform>();
    return &o.AddComponent<engine::TextLabel>();
  }

  // Builds the flow with play running: in-game screens shown, every other screen hidden.
  // `configure` may change fields before the flow's creation callback runs.
  template <class F>
  void BuildFlow(F&& configure) {
    engine::Scene::BuildScope build(scene);
    flowObject = &scene.CreateObject("GameFlow");
    flow = &flowObject->AddComponent<game::MenuManager>();
    flow->_MainMenu = Screen("MainMenu", false);
    flow->_LevelSelect = Screen("LevelSelect", false);
    flow->_LoadScreen = Screen("LoadScreen", false);
    flow->_PausedScreen = Screen("PausedScreen", false);
    flow->_WinScreen = Screen("WinScreen", false);
    flow->_CrashedScreen = Screen("CrashedScreen", false);
    flow->_GameScreen1 = Screen("GameScreen1", true);
    flow->_GameScreen2 = Screen("GameScreen2", true);
    flow->_TimeLabel = Label("Time", *flow->_GameScreen2);
    flow->_DistanceLabel = Label("Distance", *flow->_GameScreen2);
    flow->_LoadingLabel = Label("LoadingLabel", *flow->_LoadScreen);
    flow->_SFXSource = &flowObject->AddComponent<engine::AudioSource>();
    engine::GameObject& music = scene.CreateObject("Music");
    flow->_MusicAudioSource = &music.AddComponent<engine::AudioSource>();
    flow->_MusicAudioSource->SetVolume(0.f);
    flow->_LevelNumber = 3;
    configure(*flow);
  }
  void BuildFlow() {
    BuildFlow([](game::MenuManager&) {});
  }

  void BuildVehicle() {
    engine::GameObject& o = scene.CreateObject("Motorcycle");
    vehicle = &o.AddComponent<game::Motorcycle_Controller>();
  }

  // Builds the flow and a vehicle; the first Frame() then runs their Start callbacks.
  void SetUp() override {
    BuildFlow();
    BuildVehicle();
  }

  void Frame(double seconds = kFrame) { scene.RunFrame(seconds); }
  void Frames(int n, double seconds = kFrame) {
    for (int i = 0; i < n; ++i) Frame(seconds);
  }

  void Queue(engine::InputEvent::Type type, engine::Key key) { scene.Input().Queue({type, key, 0, {}}); }
  void KeyDown(engine::Key key) { Queue(engine::InputEvent::Type::KeyDown, key); }
  void KeyUp(engine::Key key) { Queue(engine::InputEvent::Type::KeyUp, key); }
  // Down now, up the frame after: the press is seen in the next frame.
  void Tap(engine::Key key) {
    KeyDown(key);
    KeyUp(key);
  }

  bool Shown(const engine::Ref<engine::GameObject>& screen) const { return screen && screen->ActiveSelf(); }
  bool PlayRunning() const { return !Shown(flow->_LoadScreen) && Shown(flow->_GameScreen2); }
  /// What a player sees once a level load has begun: the load screen with "LOADING".
  bool LoadingShown() const { return Shown(flow->_LoadScreen) && flow->_LoadingLabel->GetText() == "LOADING"; }
};

}  // namespace flowtest
