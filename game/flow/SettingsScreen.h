#pragma once
// The settings screen, opened from the level select and the pause screen: the three volumes,
// fullscreen, the window size (used from the next start), the auto-throttle, a key for each
// named action, the quick restart and when the touch buttons show. Each row is a button showing its current value; a
// click (or Return, or a game controller's A, on the row with the focus) changes it. Up and Down (the d-pad) move the
// focus, which is drawn brighter and marked with arrows; Escape (B) goes back. A key row waits for the next key; a key
// that another action uses is refused with a message saying which, and Escape there keeps the old key. Every change is
// saved to the settings file at once. The rows are built in code under `_Panel` when it is first shown, so that content
// holds only the panel and the buttons that open it.

#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "game/flow/Settings.h"

namespace game {

class SettingsScreen : public engine::Behaviour {
  RIDGERUN_COMPONENT(SettingsScreen, engine::Behaviour)

public:
  engine::Ref<engine::GameObject> _Panel;         ///< the screen; its rows are built inside it
  engine::Ref<engine::GameObject> _LevelSelect;   ///< hidden while settings are open from it
  engine::Ref<engine::GameObject> _PausedScreen;  ///< hidden while settings are open from it
  engine::Ref<engine::GameObject> _GameScreen2;   ///< play's screen: hidden too, so keys drive nothing

  static void Reflect(engine::TypeBuilder<SettingsScreen>& t);

  /// Shows the settings in place of the level select or the pause screen, whichever is shown.
  void OpenSettings();
  /// Back to the screen the settings were opened from (shown from the next frame).
  void CloseSettings();
  bool IsOpen() const;

protected:
  void Update() override;

private:
  enum class RowKind {
    Master,
    Music,
    Effects,
    Fullscreen,
    WindowSize,
    AutoThrottle,
    QuickRestart,
    TouchControls,
    Key,
    Back
  };
  struct Row {
    RowKind kind;
    Action action = Action::Throttle;
    engine::Ref<engine::Image> background;
    engine::Ref<engine::TextLabel> label;
  };

  void RestoreScreens();
  void Build();
  void Activate(size_t row);
  void Refresh();
  void Changed();
  std::string RowText(const Row& row) const;

  std::vector<Row> m_rows;
  engine::Ref<engine::TextLabel> m_message;
  size_t m_focus = 0;
  int m_capturing = -1;  // the key row waiting for a key, or -1
  bool m_openedFrame = false;
  bool m_restorePending = false;
  bool m_fromPause = false, m_fromLevelSelect = false, m_hidGameScreen = false;
};

}  // namespace game
