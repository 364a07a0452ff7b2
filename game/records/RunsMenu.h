#pragma once
// The player's runs in the menus: the records screen (each level's best ten finishes with their
// medals), racing a saved run (the level select's list of the runs folder), and saving or
// watching the level's best run from the finish screen. Saved runs go to the "runs" folder beside
// the edition's progress store. It sits on the flow's object, beside the flow and the ghost.

#include <filesystem>
#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/TextLabel.h"

namespace game {

class RunsMenu : public engine::Behaviour {
  RIDGERUN_COMPONENT(RunsMenu, engine::Behaviour)

public:
  /// Most saved runs the race list shows (the newest).
  static constexpr int kMaxListed = 6;

  // Content fields.
  engine::Ref<engine::GameObject> _RacePanel;           ///< the level select's "RACE A RUN" list
  engine::Ref<engine::GameObject> _RaceList;            ///< where the run buttons go
  engine::Ref<engine::GameObject> _RaceButtonTemplate;  ///< a hidden button with a RaceRunButton
  engine::Ref<engine::TextLabel> _RaceMessage;          ///< what the list says about the folder
  engine::Ref<engine::GameObject> _RecordsPanel;        ///< the records screen
  engine::Ref<engine::TextLabel> _RecordsTitle;         ///< "LEVEL 3 RECORDS"
  engine::Ref<engine::TextLabel> _RecordsText;          ///< one finish a line
  engine::Ref<engine::TextLabel> _FinishMessage;        ///< the finish screen's "Saved ..." line

  static void Reflect(engine::TypeBuilder<RunsMenu>& t);

  /// The folder saved runs go to: "runs" beside the progress store.
  static std::filesystem::path RunsFolder();

  /// Finish screen: writes the level's best run to the runs folder.
  void SaveRun();
  /// Finish screen: plays the level's best run back.
  void WatchRun();
  /// Level select: lists the runs folder's runs of this edition, newest first.
  void ShowRaces();
  void HideRaces();
  /// Rides the run file's level racing it.
  void RaceFile(const std::string& path);
  /// Level select: the records screen, at the level last played.
  void ShowRecords();
  void HideRecords();
  void NextRecordsLevel();
  void PreviousRecordsLevel();

  /// The records screen's text for `level`, one finish a line ("1.  00:26:81   2027-01-02   GOLD").
  std::string RecordsText(int level) const;

protected:
  void Update() override;

private:
  void ShowRecordsOf(int level);
  bool m_racingShown = false;  // a raced run was on screen: leaving the ride ends the race
  int m_recordsLevel = 1;
};

/// A button of the race list: races its file.
class RaceRunButton : public engine::Behaviour {
  RIDGERUN_COMPONENT(RaceRunButton, engine::Behaviour)

public:
  std::string file;

  static void Reflect(engine::TypeBuilder<RaceRunButton>& t);
  void Race();
};

}  // namespace game
