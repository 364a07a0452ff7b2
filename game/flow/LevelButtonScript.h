#pragma once
// One button of the level select: it shows its level's lock state and best time, and loads the
// level when pressed, unless the level is still locked. The level-select screen makes ten copies
// of the button template and numbers them 1 to 10.

#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/ui/TextLabel.h"

namespace game {

class LevelButtonScript : public engine::Behaviour {
  RIDGERUN_COMPONENT(LevelButtonScript, engine::Behaviour)

public:
  static constexpr engine::Color kLockedColour{1.f, 0.f, 0.f, 1.f};
  static constexpr engine::Color kOpenColour{1.f, 1.f, 1.f, 1.f};
  static constexpr engine::Color kBestTimeColour{0.f, 1.f, 1.f, 1.f};

  int LevelName = 0;        ///< the level number the button loads
  bool LevelLocked = true;  ///< pressing loads nothing while set
  engine::Ref<engine::TextLabel> _Text;

  static void Reflect(engine::TypeBuilder<LevelButtonScript>& t);

  /// Numbers the button and writes its caption from the progress store: "Level n - Locked" in
  /// red above the stored "levelMax" (0 when absent); else "Level n - No Score" in white without a
  /// stored "best" + n, or "Level n - MM:SS:HH" of that best time in cyan.
  void SetLevelNumber(int levelNumber);
  /// The button's press: the click sound, then the level, if it is open.
  void LoadLevel();
  /// Result of asking an online score service for the best time; none exists, so it does nothing.
  void GetBestScoreCallback(const std::string& exception);
};

}  // namespace game
