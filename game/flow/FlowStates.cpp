/*
 * Reads and changes the flow's state, which is held in the active flags of the controller's
 * screens and its crash flag, with no copy kept here. Each transition sets flags through the
 * MenuManager it refers to, and some also set the engine's time scale. Current turns the flags
 * back into one state by testing them in a fixed order. Several screens can be up together, so
 * that order decides the answer, and a screen left up can mask one tested after it.
 */
#include "game/flow/FlowStates.h"

#include "engine/scene/Time.h"
#include "game/flow/FlowScreens.h"
#include "game/flow/MenuManager.h"

namespace game {
namespace {

using flow::Hide;
using flow::IsShown;
using flow::Show;

void ShowLabel(const engine::Ref<engine::TextLabel>& label, bool shown) {
  if (label) label->GetGameObject().SetActive(shown);
}

}  // namespace

std::string_view FlowStateName(FlowState state) {
  switch (state) {
    case FlowState::None:
      return "None";
    case FlowState::Title:
      return "Title";
    case FlowState::LevelSelect:
      return "LevelSelect";
    case FlowState::Credits:
      return "Credits";
    case FlowState::Loading:
      return "Loading";
    case FlowState::Playing:
      return "Playing";
    case FlowState::Paused:
      return "Paused";
    case FlowState::Crashing:
      return "Crashing";
    case FlowState::CrashScreen:
      return "CrashScreen";
    case FlowState::Finished:
      return "Finished";
  }
  // Reached only by a value outside the enumeration, since each listed state has returned above.
  return "None";
}

// The first match wins. Late in the countdown the load screen and _GameScreen1 are both up and the
// answer is Loading, as _GameScreen1 is not tested at all.
FlowState FlowStates::Current() const {
  const MenuManager& f = m_flow;
  if (IsShown(f._MainMenu)) return FlowState::Title;
  if (IsShown(f._PausedScreen)) return FlowState::Paused;
  if (IsShown(f._LoadScreen)) return FlowState::Loading;
  if (IsShown(f._GameScreen2)) return FlowState::Playing;
  if (IsShown(f._CrashedScreen)) return FlowState::CrashScreen;
  if (IsShown(f._WinScreen)) return FlowState::Finished;
  // Counts only after BeginCrash has hidden _GameScreen2 and until ShowCrashScreen puts the crash
  // screen up, since both are tested earlier.
  if (f._Crashed) return FlowState::Crashing;
  if (IsShown(f._CreditsPanel)) return FlowState::Credits;
  if (IsShown(f._LevelSelect)) return FlowState::LevelSelect;
  return FlowState::None;
}

bool FlowStates::PlayRunning() const { return !IsShown(m_flow._LoadScreen) && IsShown(m_flow._GameScreen2); }

bool FlowStates::PauseShown() const { return IsShown(m_flow._PausedScreen); }

// ---- play and pause ----

void FlowStates::Pause() {
  Show(m_flow._PausedScreen);
  Hide(m_flow._GameScreen1);
  // This is what makes PlayRunning false; a time scale of 0 alone would not.
  Hide(m_flow._GameScreen2);
  engine::Time::SetTimeScale(0.f);
}

void FlowStates::Resume() {
  Hide(m_flow._PausedScreen);
  Show(m_flow._GameScreen2);
  engine::Time::SetTimeScale(1.f);
  Show(m_flow._GameScreen1);
}

// ---- level loading ----

void FlowStates::BeginLoading() {
  engine::Time::SetTimeScale(1.f);
  CoverView();
  Show(m_flow._LoadingImage);
  Show(m_flow._LoadScreen);
  Hide(m_flow._PausedScreen);
  Hide(m_flow._LevelSelect);
  Hide(m_flow._CrashedScreen);
  Hide(m_flow._GameScreen1);
  Hide(m_flow._GameScreen2);
  Hide(m_flow._WinScreen);
}

void FlowStates::AbandonLoading() {
  Hide(m_flow._LoadScreen);
  Hide(m_flow._LoadingImage);
  if (m_flow._Overlay) m_flow._Overlay->GetGameObject().SetActive(false);
}

void FlowStates::ShowFirstGameScreen() { Show(m_flow._GameScreen1); }

void FlowStates::Go() {
  if (m_flow._Overlay) m_flow._Overlay->GetGameObject().SetActive(false);
  Show(m_flow._GameScreen2);
  // Goes last: PlayRunning needs this screen hidden and _GameScreen2 shown, so it turns true only
  // once both steps are done.
  Hide(m_flow._LoadScreen);
}

void FlowStates::HideLoadingImage() { Hide(m_flow._LoadingImage); }

// ---- the end of a run ----

void FlowStates::BeginCrash() {
  Hide(m_flow._CrashedSubScreen);
  // ShowCrashScreen shows this button when there is an offer but never hides it, so without the
  // reset an earlier crash's offer would still stand.
  Hide(m_flow._SkipLevel);
  ShowLabel(m_flow._CrashedLabel, false);
  Hide(m_flow._GameScreen1);
  Hide(m_flow._GameScreen2);
}

void FlowStates::ShowCrashScreen(bool offerSkip) {
  Show(m_flow._CrashedScreen);
  ShowLabel(m_flow._CrashedLabel, true);
  if (offerSkip) Show(m_flow._SkipLevel);
}

void FlowStates::ShowCrashChoices() {
  Show(m_flow._CrashedSubScreen);
  ShowLabel(m_flow._CrashedLabel, false);
}

bool FlowStates::SkipOffered() const { return IsShown(m_flow._SkipLevel); }

void FlowStates::Finish() {
  Hide(m_flow._GameScreen1);
  Hide(m_flow._GameScreen2);
  Show(m_flow._WinScreen);
}

void FlowStates::LeaveRunEnd() {
  Hide(m_flow._CrashedScreen);
  Hide(m_flow._WinScreen);
}

// ---- menus ----

void FlowStates::ShowTitle() {
  Show(m_flow._MainMenu);
  Hide(m_flow._PausedScreen);
  // The title stands alone: the screen the player came from (the level select's BACK, the crash
  // screen's MAIN MENU) goes, or it would stay drawn over the title and take its presses.
  Hide(m_flow._LevelSelect);
  Hide(m_flow._CreditsPanel);
  Hide(m_flow._CrashedScreen);
  Hide(m_flow._WinScreen);
  Hide(m_flow._GameScreen1);
  Hide(m_flow._GameScreen2);
  CoverView();
  // Matters when the title is reached from the pause screen: Pause set the scale to 0, and time
  // would stay stopped.
  engine::Time::SetTimeScale(1.f);
}

// Leaves the load screen alone, so a failed load needs AbandonLoading as well, or Current would go
// on answering Loading.
void FlowStates::ShowLevelSelect() {
  engine::Time::SetTimeScale(1.f);
  Hide(m_flow._WinScreen);
  Hide(m_flow._PausedScreen);
  Hide(m_flow._GameScreen1);
  Hide(m_flow._GameScreen2);
  Hide(m_flow._LoginPanel);
  Hide(m_flow._MainMenu);
  // LEVELS on the crash screen comes here too: the crash screen goes with the run.
  Hide(m_flow._CrashedScreen);
  Show(m_flow._LevelSelect);
}

void FlowStates::ShowCredits() {
  Show(m_flow._CreditsPanel);
  Hide(m_flow._LevelSelect);
}

void FlowStates::HideCredits() {
  Hide(m_flow._CreditsPanel);
  Show(m_flow._LevelSelect);
}

void FlowStates::HideLoginPanel() { Hide(m_flow._LoginPanel); }

void FlowStates::CoverView() {
  if (!m_flow._Overlay) return;
  m_flow._Overlay->GetGameObject().SetActive(true);
  m_flow._Overlay->SetAlpha(0.01f);
  m_flow._Overlay->CrossFadeAlpha(1.f, 0.f, false);
}

}  // namespace game
