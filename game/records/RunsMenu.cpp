/*
 * Connects the menus to saved runs and record books. SaveRun and WatchRun take the level's best
 * run from the live store through BestRunNow, while ShowRaces lists run files and each button
 * hands its path back to RaceFile. Watching and racing both pass through ToRace, which parses the
 * recording before a PlayButton gets it. Update later drops a race once the player is back in the
 * menus, but leaves a replay to RunReplay.
 */
#include "game/records/RunsMenu.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "game/flow/Edition.h"
#include "game/flow/FlowScreens.h"
#include "game/flow/MenuManager.h"
#include "game/flow/ParTimes.h"
#include "game/flow/Readouts.h"
#include "game/ghost/PlayButton.h"
#include "game/ghost/RecordingText.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/ProgressStore.h"
#include "game/records/RunReplay.h"
#include "game/runs/RecordBook.h"
#include "game/runs/RunFile.h"

namespace game {
namespace {

// An empty text hides the label, so Say(label, "") clears an old message.
void Say(const engine::Ref<engine::TextLabel>& label, const std::string& text) {
  if (!label) return;
  label->SetText(text);
  label->GetGameObject().SetActive(!text.empty());
}

// The level's best run from the live store, as a run file.
std::optional<RunFile> BestRunNow(const MenuManager& flow, int level, std::string& error) {
  const engine::Store& store = ProgressStore(flow.GetScene());
  const std::string bestKey = ProgressKeys::Best(level), runKey = ProgressKeys::RecordingOf(level),
                    bookKey = ProgressKeys::Records(level);
  const float best = store.ReadFloat(bestKey);
  const std::string recording = store.ReadText(runKey), book = store.ReadText(bookKey);
  // A null pointer tells a missing key from a stored zero or empty text. The record book gets no
  // such test and is passed as read.
  return BestRunFile(store.Has(bestKey) ? &best : nullptr, store.Has(runKey) ? &recording : nullptr, &book,
                     EditionName(flow._GameName), VehicleKindName(flow._GameName), level, error);
}

// Parsing happens before any level is loaded, so a damaged recording ends as a message in the
// menu, with the reader's line and column in it, and leaves the current race as it was.
std::optional<PlayButton::RaceRun> ToRace(const RunFile& run, std::string& error) {
  RecordingTextError readError;
  std::optional<Recording> recording = TextToRecording(run.recording, &readError);
  if (!recording) {
    error = "the run does not read (" + readError.ToString() + ")";
    return std::nullopt;
  }
  PlayButton::RaceRun race;
  race.recording = std::move(*recording);
  race.seconds = run.time;
  race.level = run.level;
  return race;
}

}  // namespace

// The quoted names are registered separately from the C++ members, so renaming a member does not
// change the name it is registered under.
void RunsMenu::Reflect(engine::TypeBuilder<RunsMenu>& t) {
  t.Field("_RacePanel", &RunsMenu::_RacePanel);
  t.Field("_RaceList", &RunsMenu::_RaceList);
  t.Field("_RaceButtonTemplate", &RunsMenu::_RaceButtonTemplate);
  t.Field("_RaceMessage", &RunsMenu::_RaceMessage);
  t.Field("_RecordsPanel", &RunsMenu::_RecordsPanel);
  t.Field("_RecordsTitle", &RunsMenu::_RecordsTitle);
  t.Field("_RecordsText", &RunsMenu::_RecordsText);
  t.Field("_FinishMessage", &RunsMenu::_FinishMessage);
  t.Operation("SaveRun", &RunsMenu::SaveRun);
  t.Operation("WatchRun", &RunsMenu::WatchRun);
  t.Operation("ShowRaces", &RunsMenu::ShowRaces);
  t.Operation("HideRaces", &RunsMenu::HideRaces);
  t.Operation("ShowRecords", &RunsMenu::ShowRecords);
  t.Operation("HideRecords", &RunsMenu::HideRecords);
  t.Operation("NextRecordsLevel", &RunsMenu::NextRecordsLevel);
  t.Operation("PreviousRecordsLevel", &RunsMenu::PreviousRecordsLevel);
}

RIDGERUN_DEFINE_COMPONENT(RunsMenu)

void RaceRunButton::Reflect(engine::TypeBuilder<RaceRunButton>& t) {
  t.Field("file", &RaceRunButton::file);
  t.Operation("Race", &RaceRunButton::Race);
}

RIDGERUN_DEFINE_COMPONENT(RaceRunButton)

void RaceRunButton::Race() {
  if (RunsMenu* menu = GetScene() ? GetScene()->FindObjectOfType<RunsMenu>() : nullptr) menu->RaceFile(file);
}

// The folder lies beside the program store's file, even when the scene was given a store of its
// own.
std::filesystem::path RunsMenu::RunsFolder() { return engine::Store::Current().File().parent_path() / "runs"; }

void RunsMenu::Update() {
  // A race lasts while its level is ridden (retries included); back in the menus it ends.
  const MenuManager* flow = GetGameObject().GetComponent<MenuManager>();
  PlayButton* ghost = GetGameObject().GetComponent<PlayButton>();
  const RunReplay* replay = GetGameObject().GetComponent<RunReplay>();
  if (!flow || !ghost || !ghost->Race() || (replay && replay->Watching())) {
    m_racingShown = false;
    return;
  }
  // RaceFile sets the race while a menu may still be showing, so a visible menu alone must not end
  // it. The flag waits for the game screen first: race set in the menu, flag false, race kept;
  // game screen shown, flag true; menu shown again, race dropped.
  if (flow::IsShown(flow->_GameScreen2)) m_racingShown = true;
  if (m_racingShown && (flow::IsShown(flow->_LevelSelect) || flow::IsShown(flow->_MainMenu))) {
    ghost->SetRace(std::nullopt);
    m_racingShown = false;
  }
}

void RunsMenu::SaveRun() {
  const MenuManager* flow = GetGameObject().GetComponent<MenuManager>();
  if (!flow) return;
  std::string error;
  const std::optional<RunFile> run = BestRunNow(*flow, flow->_LevelNumber, error);
  if (!run) {
    Say(_FinishMessage, "Nothing to save: " + error);
    return;
  }
  std::error_code ec;
  std::filesystem::create_directories(RunsFolder(), ec);
  const std::filesystem::path file = RunsFolder() / SavedRunName(run->level);
  // With no folder the write is not tried, so `error` is still empty and the next line fills it
  // from `ec`. A folder that already exists is not an error.
  if (ec || !WriteRunFile(file.string(), *run, error)) {
    if (ec) error = "cannot make the folder " + RunsFolder().string() + ": " + ec.message();
    engine::Log::Warning("runs", error);
    Say(_FinishMessage, "The run could not be saved: " + error);
    return;
  }
  engine::Log::Info("runs: saved level " + std::to_string(run->level) + "'s best run to " + file.string());
  Say(_FinishMessage, "Best run saved as " + file.filename().string());
}

void RunsMenu::WatchRun() {
  MenuManager* flow = GetGameObject().GetComponent<MenuManager>();
  RunReplay* replay = GetGameObject().GetComponent<RunReplay>();
  if (!flow || !replay) return;
  std::string error;
  std::optional<RunFile> run = BestRunNow(*flow, flow->_LevelNumber, error);
  // Without a run, ToRace is skipped and `error` keeps the reason from BestRunNow; otherwise it
  // holds the parse error, if there is one.
  std::optional<PlayButton::RaceRun> race = run ? ToRace(*run, error) : std::nullopt;
  if (!race) {
    Say(_FinishMessage, "Nothing to watch: " + error);
    return;
  }
  Say(_FinishMessage, "");
  flow::Hide(flow->_WinScreen);
  replay->Watch(std::move(*race), false);
}

void RunsMenu::ShowRaces() {
  const MenuManager* flow = GetGameObject().GetComponent<MenuManager>();
  engine::Scene* scene = GetScene();
  if (!flow || !scene) return;
  flow::Show(_RacePanel);
  // The loop walks a copy of the child list, so destroying buttons cannot disturb the iteration.
  if (_RaceList)
    for (engine::Transform* child : std::vector<engine::Transform*>(_RaceList->GetTransform().Children()))
      scene->Destroy(child->GetGameObject());
  // The edition's runs in the folder, newest first (the names carry the date).
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // With `ec` given, a folder that cannot be opened yields an empty range instead of an exception,
  // and the list simply stays empty.
  for (const auto& entry : std::filesystem::directory_iterator(RunsFolder(), ec))
    if (entry.is_regular_file(ec) && entry.path().extension() == ".run") files.push_back(entry.path());
  std::sort(files.rbegin(), files.rend());
  const std::string_view edition = EditionName(flow->_GameName), vehicle = VehicleKindName(flow->_GameName);
  int listed = 0, refused = 0;
  for (const std::filesystem::path& path : files) {
    // Only listed runs count towards the limit. Files past it are not opened, so `refused` covers
    // just those looked at before the list was full.
    if (listed == kMaxListed) break;
    std::string error;
    const std::optional<RunFile> run = ReadRunFile(path.string(), error);
    // A file that does not read is also logged; one of another edition or vehicle is only counted.
    if (!run || run->edition != edition || run->vehicle != vehicle) {
      if (!run) engine::Log::Warning("runs", error);
      ++refused;
      continue;
    }
    if (!_RaceButtonTemplate || !_RaceList) break;
    engine::GameObject& button = scene->Instantiate(*_RaceButtonTemplate, &_RaceList->GetTransform());
    button.SetName("RaceRun" + std::to_string(++listed));
    button.SetActive(true);
    // The button keeps just the path. RaceFile reads and checks the file again when pressed, as it
    // may have changed since.
    if (RaceRunButton* race = button.GetComponent<RaceRunButton>()) race->file = path.string();
    for (engine::TextLabel* label : button.GetComponentsInChildren<engine::TextLabel>(true))
      label->SetText("Level " + std::to_string(run->level) + " - " + TimeReadout(run->time) + " - " +
                     run->date.substr(0, 10));
  }
  // Refused files are mentioned only beside at least one listed run; with none listed, the hint on
  // how to get runs takes precedence.
  std::string message;
  if (listed == 0)
    message = "No saved runs of this edition yet: finish a level and press SAVE RUN, or put run files in " +
              RunsFolder().string();
  else if (refused)
    message = std::to_string(refused) + " other file(s) in the folder are of another edition or do not read";
  Say(_RaceMessage, message);
}

void RunsMenu::HideRaces() { flow::Hide(_RacePanel); }

void RunsMenu::RaceFile(const std::string& path) {
  MenuManager* flow = GetGameObject().GetComponent<MenuManager>();
  PlayButton* ghost = GetGameObject().GetComponent<PlayButton>();
  if (!flow || !ghost) return;
  std::string error;
  std::optional<RunFile> run = ReadRunFile(path, error);
  std::optional<PlayButton::RaceRun> race;
  // The run's own level is passed as the level to fit, because a race may be started for a level
  // other than the flow's current one.
  if (run &&
      CheckRunFits(*run, path, EditionName(flow->_GameName), VehicleKindName(flow->_GameName), run->level, error)) {
    // With "levelMax" at 3, a run of level 3 may be raced and one of level 4 is refused. A missing
    // key counts as 1.
    if (run->level > ProgressStore(GetScene()).ReadInt(ProgressKeys::kLevelMax, 1))
      error = "level " + std::to_string(run->level) + " is still locked: finish the level before it first";
    else
      race = ToRace(*run, error);
  }
  // Each failure above leaves `race` empty and its reason in `error`, so the panel stays open with
  // the message.
  if (!race) {
    Say(_RaceMessage, error);
    return;
  }
  // The race is in place before the level is asked for. ToRace copied what it needed, so `run`
  // still holds the level number below.
  ghost->SetRace(std::move(race));
  HideRaces();
  flow->LoadLevel(run->level);
}

std::string RunsMenu::RecordsText(int level) const {
  const MenuManager* flow = GetGameObject().GetComponent<MenuManager>();
  const std::vector<RecordEntry> book =
      ParseRecordBook(ProgressStore(GetScene()).ReadText(ProgressKeys::Records(level)));
  if (book.empty()) return "No finishes yet";
  // Looked up once for the whole book; without a flow there is no par time to pass to MedalFor.
  const std::optional<float> par = flow ? FindParTime(GetScene(), flow->_GameName, level) : std::nullopt;
  std::string text;
  int place = 0;
  for (const RecordEntry& entry : book) {
    if (!text.empty()) text += '\n';
    text += std::to_string(++place) + ".  " + TimeReadout(entry.time) + "   " + entry.date.substr(0, 10);
    const Medal medal = MedalFor(entry.time, par);
    if (medal != Medal::None) {
      std::string name = MedalName(medal);
      // The unsigned char parameter matters: std::toupper is undefined for negative char values
      // other than EOF.
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
      text += "   " + name;
    }
  }
  return text;
}

void RunsMenu::ShowRecords() {
  const MenuManager* flow = GetGameObject().GetComponent<MenuManager>();
  flow::Show(_RecordsPanel);
  // Without a flow, or with a level number below 1, the panel opens on level 1.
  ShowRecordsOf(flow && flow->_LevelNumber >= 1 ? flow->_LevelNumber : 1);
}

void RunsMenu::HideRecords() { flow::Hide(_RecordsPanel); }
// Steps through levels 1 to 10 in a ring: 3 gives 4, and 10 gives 10 % 10 + 1 = 1.
void RunsMenu::NextRecordsLevel() { ShowRecordsOf(m_recordsLevel % 10 + 1); }
// Adding 8 steps back without a negative remainder: 5 gives 13 % 10 + 1 = 4, and 1 gives 9 % 10 +
// 1 = 10.
void RunsMenu::PreviousRecordsLevel() { ShowRecordsOf((m_recordsLevel + 8) % 10 + 1); }

void RunsMenu::ShowRecordsOf(int level) {
  // Remembered so that the next and previous buttons step from the level on show, even if a label
  // is missing.
  m_recordsLevel = level;
  if (_RecordsTitle) _RecordsTitle->SetText("LEVEL " + std::to_string(level) + " RECORDS");
  if (_RecordsText) _RecordsText->SetText(RecordsText(level));
}

}  // namespace game
