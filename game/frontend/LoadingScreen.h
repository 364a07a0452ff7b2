#pragma once
// The first scene's component: it loads the game scene in the background and shows the progress
// as "LOADING", a line break and the percentage ("LOADING\n45 %"); the engine switches to the
// game scene once it is loaded. Its buttons open the maker's store pages.

#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Routine.h"
#include "engine/ui/TextLabel.h"

namespace game {

class LoadingScreen : public engine::Behaviour {
  RIDGERUN_COMPONENT(LoadingScreen, engine::Behaviour)

public:
  int _LevelIndex = 1;  ///< number of the scene to load, in the program's list of scenes
  engine::Ref<engine::TextLabel> _LoadingLabel;
  std::string _QorvPage;        ///< the maker's developer page on Apple's App Store
  std::string _AppStorePage;    ///< the App Store page of the QuadWorks edition
  std::string _GooglePlayPage;  ///< the Google Play page of a quad-bike game

  static void Reflect(engine::TypeBuilder<LoadingScreen>& t);

  /// "LOADING\n" + the progress times 100 rounded to the nearest integer (halves to the even
  /// neighbour) + " %".
  static std::string LoadingText(float progress);

  void QorvButton();
  void AppStoreButton();
  void GooglePlayButton();

protected:
  void Start() override;

private:
  engine::Routine LoadRoutine();
};

}  // namespace game
