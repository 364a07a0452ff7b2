/*
 * Plays the game for many cycles in one process and compares memory at the end with memory after a
 * warm-up. RunSoak lists the courses, keeps one edition's game open while consecutive courses
 * share that edition, and gives its scene to a PlayerDriver for each cycle. The driver advances
 * the scene by fixed frames, queues input events and waits on what the screens show; a wait that
 * runs out fails the run with a text of what was shown. Log output, sound and the page opener are
 * set before the first game opens, and the stores' folder must outlast the last one.
 */
#include "app/Soak.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <ostream>

#include "app/MemoryUse.h"
#include "app/Paths.h"
#include "engine/audio/AudioDevice.h"
#include "engine/content/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/services/UrlOpener.h"
#include "engine/store/Store.h"
#include "game/adservices/AdServices.h"
#include "game/content/GameContent.h"
#include "game/flow/Edition.h"
#include "game/flow/FlowScreens.h"
#include "game/flow/FlowTrace.h"
#include "game/flow/GameStart.h"
#include "game/flow/MenuManager.h"
#include "game/vehicle/Motorcycle_Controller.h"
#include "game/vehicle/VehicleEvents.h"

namespace ridgerun {
namespace {

using game::flow::IsShown;

// Longest waits, in unscaled seconds, for what a player waits for: the load takes about 2 s, the
// crash's slow motion about 2 s and its countdown 2.5 s more.
constexpr double kLoadLimit = 15.0;
constexpr double kGoLimit = 5.0;
constexpr double kCrashScreenLimit = 8.0;
constexpr double kRestartLimit = 8.0;
constexpr double kWinLimit = 2.0;

// The middle of the 1280 x 720 screen the headless runs have: nothing there but the view.
constexpr float kTapX = 640.f, kTapY = 360.f;

// One edition's game as a headless run has it: its store (a real file), the scene and content.
struct EditionGame {
  game::GameName edition{};
  std::unique_ptr<engine::Store> progress;
  std::unique_ptr<engine::Scene> scene;
  std::unique_ptr<engine::ResourceStore> resources;
  // Borrowed, as the destructor does not delete it. OpenEditionGame sets it last, so a game it
  // returns has it.
  game::MenuManager* flow = nullptr;

  EditionGame() = default;
  EditionGame(const EditionGame&) = delete;
  EditionGame& operator=(const EditionGame&) = delete;
  ~EditionGame() {
    // The content goes before the scene, the scene before the store it saves to.
    resources.reset();
    scene.reset();
    // The layers are not held by this object, so they are reset by hand once the scene is gone,
    // before RunSoak opens another edition's game.
    engine::Layers::Reset();
    progress.reset();
  }
};

// A failure to open the content or load the scene returns null; the half-built game is then torn
// down by its destructor, which copes with members still empty.
std::unique_ptr<EditionGame> OpenEditionGame(const std::string& contentDir, const std::filesystem::path& dataDir,
                                             game::GameName edition, std::string& error) {
  auto g = std::make_unique<EditionGame>();
  g->edition = edition;
  g->progress = OpenEditionStore(dataDir, edition);
  g->scene = std::make_unique<engine::Scene>();
  g->resources = game::OpenContent(contentDir, g->scene.get(), error, game::SettingName(edition));
  if (!g->resources) return nullptr;
  g->flow = game::LoadGameScene(*g->scene, *g->resources, edition, error);
  if (!g->flow) return nullptr;
  return g;
}

struct MemorySample {
  double resident = 0;
  double heap = 0;
};

// Free memory is released before reading, so that pages the allocator merely holds back do not
// count as growth. The two values follow the order of the fields, both in bytes.
MemorySample Sample() {
  ReleaseFreeMemory();
  return {ResidentBytes(), HeapInUseBytes()};
}

std::string CourseName(const SoakCourse& c) {
  return std::string(game::EditionName(c.edition)) + " Level" + std::to_string(c.level);
}

}  // namespace

std::vector<SoakCourse> SoakCourses(const std::string& contentDir, const std::string& onlyEdition) {
  std::vector<SoakCourse> courses;
  for (int e = 0; e < game::kEditionCount; ++e) {
    const auto edition = static_cast<game::GameName>(e);
    if (!onlyEdition.empty() && game::EditionName(edition) != onlyEdition) continue;
    std::string error;
    // Log lines are held back only while the content is tried: an edition that cannot be opened is
    // skipped and its error dropped, not reported.
    engine::Log::SetStderr(false);
    auto store = game::OpenContent(contentDir, nullptr, error, game::SettingName(edition));
    engine::Log::SetStderr(true);
    if (!store) continue;
    for (int level = 1; level <= game::MenuManager::kLastLevel; ++level)
      if (game::FindCourse(*store, level, error)) courses.push_back({edition, level});
  }
  return courses;
}

// ---- the player ----

void PlayerDriver::Frame() {
  m_scene.RunFrame(m_frameTime);
  if (m_afterFrame) m_afterFrame();
}

// Aiming half a frame early absorbs rounding in the summed clock. For 0.5 s at 0.1 s a frame the
// target is 0.45 s past the start: the fourth frame ends at 0.4 and the fifth at 0.5, so five
// frames run even if the sum lands slightly under 0.5.
void PlayerDriver::Run(double seconds) {
  const double until = m_scene.GetClock().unscaledTime + seconds - m_frameTime / 2;
  while (m_scene.GetClock().unscaledTime < until) Frame();
}

bool PlayerDriver::RunUntil(const std::function<bool()>& done, double limitSeconds, const std::string& what,
                            std::string& error) {
  const double until = m_scene.GetClock().unscaledTime + limitSeconds;
  // The condition is tested before the deadline and before any frame, so one that already holds
  // costs no frame, and one met by the last frame still counts.
  while (!done()) {
    if (m_scene.GetClock().unscaledTime >= until) {
      // What the player sees then: the screens shown and their labels, as the trace has them.
      std::string seen;
      game::AppendFlowTrace(m_scene, seen);
      error = "waited " + std::to_string(static_cast<int>(limitSeconds)) + " s for " + what + " in vain; shown";
      error += seen;
      return false;
    }
    Frame();
  }
  return true;
}

bool PlayerDriver::PlayRunning() const { return !IsShown(m_flow._LoadScreen) && IsShown(m_flow._GameScreen2); }

bool PlayerDriver::AtTapPrompt() const {
  return IsShown(m_flow._LoadScreen) && m_flow._LoadingLabel && m_flow._LoadingLabel->GetText() == "Tap To Start";
}

// Press and release go into separate frames, so the scene runs once with the pointer down. One tap
// therefore takes two frames.
void PlayerDriver::Tap() {
  engine::InputEvent e;
  e.type = engine::InputEvent::Type::PointerDown;
  e.position = {kTapX, kTapY};
  m_scene.Input().Queue(e);
  Frame();
  e.type = engine::InputEvent::Type::PointerUp;
  m_scene.Input().Queue(e);
  Frame();
}

// Runs one frame per change. A key set down stays down for later frames until a second call lets
// it go.
void PlayerDriver::SetKey(engine::Key key, bool down) {
  engine::InputEvent e;
  e.type = down ? engine::InputEvent::Type::KeyDown : engine::InputEvent::Type::KeyUp;
  e.key = key;
  m_scene.Input().Queue(e);
  Frame();
}

bool PlayerDriver::TapAndGo(std::string& error) {
  if (!RunUntil([this] { return AtTapPrompt(); }, kLoadLimit, "\"Tap To Start\"", error)) return false;
  Tap();
  return RunUntil([this] { return PlayRunning(); }, kGoLimit, "\"GO\" after the tap", error);
}

bool PlayerDriver::EnterFromTitle(std::string& error) {
  Run(0.5);
  Tap();
  // The title leads to the level select, or straight into level 1.
  if (!RunUntil([this] { return IsShown(m_flow._LoadScreen) || IsShown(m_flow._LevelSelect); }, kLoadLimit,
                "the level select or a level loading after a tap on the title", error))
    return false;
  if (!IsShown(m_flow._LoadScreen)) m_flow.LoadLevel(1);
  return TapAndGo(error);
}

bool PlayerDriver::Cycle(int level, std::string& error) {
  // Puts the stage in front of the wait's own message. The argument is evaluated before step runs,
  // so `error` is already filled: a crash screen that stays away gives "the crash: waited 8 s for
  // the crash screen in vain; shown", followed by the trace of the screens.
  const auto step = [&error](bool ok, const char* where) {
    if (!ok) error = std::string(where) + ": " + error;
    return ok;
  };
  m_flow.LoadLevel(level);
  if (!step(TapAndGo(error), "the level's load")) return false;

  // Ride a little, let go of the keys (a key held on the crash screen stops its countdown), crash.
  SetKey(engine::Key::Up, true);
  Run(0.5);
  SetKey(engine::Key::Up, false);
  game::Motorcycle_Controller* vehicle = game::Motorcycle_Controller::Instance.Get();
  if (!vehicle) {
    error = "no vehicle after \"GO\"";
    return false;
  }
  vehicle->Crashed();
  if (!step(RunUntil([this] { return IsShown(m_flow._CrashedScreen); }, kCrashScreenLimit, "the crash screen", error),
            "the crash"))
    return false;
  // No input is sent during this wait, so it is the countdown that has to bring the load screen,
  // not a key.
  if (!step(RunUntil([this] { return IsShown(m_flow._LoadScreen); }, kRestartLimit, "the automatic restart", error),
            "the crash screen"))
    return false;
  if (!step(TapAndGo(error), "the restart at the checkpoint")) return false;

  // The reload key in play restarts the level at its checkpoint.
  SetKey(engine::Key::Up, true);
  Run(0.3);
  SetKey(engine::Key::Up, false);
  SetKey(engine::Key::R, true);
  SetKey(engine::Key::R, false);
  if (!step(RunUntil([this] { return IsShown(m_flow._LoadScreen); }, kGoLimit, "the reload", error), "the R key"))
    return false;
  if (!step(TapAndGo(error), "the reload")) return false;

  // The finish, as the finish gate reports it.
  Run(0.2);
  game::VehicleEvents* events = game::VehicleEvents::Listener();
  if (!events) {
    error = "nobody listens to the vehicle's reports";
    return false;
  }
  events->Finished();
  if (!step(RunUntil([this] { return IsShown(m_flow._WinScreen); }, kWinLimit, "the finish screen", error),
            "the finish"))
    return false;
  Run(0.5);
  return true;
}

// ---- the soak run ----

int RunSoak(const Options& options, const std::string& contentDir, std::ostream& out, std::ostream& err) {
  std::vector<SoakCourse> courses = SoakCourses(contentDir, options.edition);
  if (courses.empty()) {
    err << "ridgerun: soak: the content in " << contentDir << " holds no course to ride\n";
    return 2;
  }
  if (options.soakCourses > 0 && static_cast<size_t>(options.soakCourses) < courses.size())
    courses.resize(static_cast<size_t>(options.soakCourses));
  const int cycles = options.soakCycles;

  // mkdtemp replaces the X's in place, so the path is copied into dataDir only afterwards.
  std::string tmpl = (std::filesystem::temp_directory_path() / "ridgerun-soak-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    err << "ridgerun: soak: cannot make a temporary folder for its stores: " << std::strerror(errno) << "\n";
    return 1;
  }
  const std::filesystem::path dataDir = tmpl;
  // Declared before the cleanup and the game, so it is destroyed after them on every return: the
  // open stores are gone by the time their folder is deleted.
  struct RemoveFolder {
    std::filesystem::path path;
    ~RemoveFolder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } removeFolder{dataDir};

  engine::Log::SetStderr(false);  // a thousand cycles of game log lines say nothing; faults do
  // Headless, as every run without a window: no advert is ever ready unless --ads says so.
  Options headless = options;
  headless.headless = true;
  game::ads::SetAvailability(AdsAvailability(headless));
  engine::AudioDevice::OpenSilent();
  engine::UrlOpener::SetMode(engine::UrlOpenMode::Record);
  // Undoes the sound and log settings on each way out from here, including the early returns of a
  // failed cycle. The game is declared later, so it is destroyed before the sound device closes.
  struct Cleanup {
    ~Cleanup() {
      engine::AudioDevice::Close();
      engine::Log::SetStderr(true);
    }
  } cleanup;

  // The first pass over the courses fills every cache (content, fonts, sounds): memory is
  // measured from its end. Half the run at most, so that a short run still measures.
  const int warmUp = std::max(1, std::min(static_cast<int>(courses.size()), cycles / 2));
  // Gives about twenty progress lines in a long run: 1000 cycles print one every 50. With fewer
  // than 20 cycles the division gives 0, which max raises to 1, as `every` is a divisor below.
  const int every = std::max(1, cycles / 20);
  out << "soak: " << cycles << " cycles over " << courses.size() << " course(s), frame " << options.frameTime
      << " s; memory measured from cycle " << warmUp << std::endl;
  const MemorySample first = Sample();
  MemorySample baseline = first, last = first;

  std::unique_ptr<EditionGame> game;
  for (int i = 0; i < cycles; ++i) {
    const SoakCourse& course = courses[static_cast<size_t>(i) % courses.size()];
    std::string error;
    if (!game || game->edition != course.edition) {
      // The old game is destroyed before the new one is built. Assigning straight over it would
      // build first, and the old game's destructor would then reset the layers under the new
      // scene.
      game.reset();
      game = OpenEditionGame(contentDir, dataDir, course.edition, error);
      if (!game) {
        err << "ridgerun: soak: cycle " << i + 1 << ", " << CourseName(course) << ": " << error << "\n";
        return 1;
      }
      PlayerDriver title(*game->scene, *game->flow, options.frameTime);
      if (!title.EnterFromTitle(error)) {
        err << "ridgerun: soak: cycle " << i + 1 << ", " << CourseName(course) << ", the title: " << error << "\n";
        return 1;
      }
    }
    PlayerDriver player(*game->scene, *game->flow, options.frameTime);
    if (!player.Cycle(course.level, error)) {
      err << "ridgerun: soak: cycle " << i + 1 << ", " << CourseName(course) << ", " << error << "\n";
      return 1;
    }
    last = Sample();
    // Cycles count from 1 here, so the baseline is the sample at the end of cycle warmUp, taken
    // with a game open just as the last sample is.
    if (i + 1 == warmUp) baseline = last;
    if ((i + 1) % every == 0 || i + 1 == cycles)
      out << "soak: cycle " << i + 1 << " of " << cycles << " (" << CourseName(course) << "): resident "
          << Megabytes(last.resident) << " MB, heap in use " << Megabytes(last.heap) << " MB" << std::endl;
  }
  game.reset();

  const double residentGrowth = last.resident - baseline.resident;
  const double heapGrowth = last.heap - baseline.heap;
  out << "figure soak_cycles = " << cycles << " cycles\n";
  out << "figure soak_resident_start = " << Megabytes(first.resident) << " MB\n";
  out << "figure soak_resident_after_warm_up = " << Megabytes(baseline.resident) << " MB\n";
  out << "figure soak_resident_end = " << Megabytes(last.resident) << " MB\n";
  out << "figure soak_resident_peak = " << Megabytes(PeakResidentBytes()) << " MB\n";
  out << "figure soak_resident_growth = " << Megabytes(residentGrowth) << " MB\n";
  out << "figure soak_heap_growth = " << Megabytes(heapGrowth) << " MB\n";
  int status = 0;
  // A run of one cycle has warmUp 1, so baseline and last are the same sample and neither check
  // applies. With 12 courses and 100 cycles warmUp is min(12, 50) = 12, and the growth covers
  // cycles 13 to 100.
  if (cycles > warmUp && residentGrowth > kSoakResidentGrowthBound) {
    err << "ridgerun: soak: resident memory grew by " << Megabytes(residentGrowth) << " MB from cycle " << warmUp
        << " to cycle " << cycles << ", more than the bound of " << Megabytes(kSoakResidentGrowthBound) << " MB\n";
    status = 1;
  }
  if (cycles > warmUp && heapGrowth > kSoakHeapGrowthBound) {
    err << "ridgerun: soak: the heap in use grew by " << Megabytes(heapGrowth) << " MB from cycle " << warmUp
        << " to cycle " << cycles << ", more than the bound of " << Megabytes(kSoakHeapGrowthBound) << " MB\n";
    status = 1;
  }
  return status;
}

}  // namespace ridgerun
