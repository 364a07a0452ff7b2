#pragma once
// The flow's menus: the title, the level select and its ten buttons, credits, the sound toggle,
// the outside pages and the account panel. The screens change through FlowStates.

#include "engine/scene/Routine.h"

namespace game {

class MenuManager;

class FlowMenus {
public:
  explicit FlowMenus(MenuManager& flow) : m_flow(flow) {}

  // MenuManager's menu operations of the same names.
  void LoadMainMenu();
  void LoadLevelSelect();
  void SoundButton();
  void MoreGamesButton1();
  void GooglePlayButton();
  void FBButton();
  void CreditsButton();
  void BackFromCredits();
  void OnlineSavesButton();
  void LocalSavesButton();
  void AutoLoginGUIWindowCode();

private:
  /// The level select's two routines: the buttons' rebuild, and the screens.
  engine::Routine LevelButtonsRoutine();
  engine::Routine LevelSelectRoutine();

  MenuManager& m_flow;
};

}  // namespace game
