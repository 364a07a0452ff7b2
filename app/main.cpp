// ridgerun: the game, its headless runner and its tools, in one executable.

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Benchmark.h"
#include "app/DemoScene.h"
#include "app/Loading.h"
#include "app/Options.h"
#include "app/Paths.h"
#include "app/Ride.h"
#include "app/Runner.h"
#include "app/Runs.h"
#include "app/Session.h"
#include "app/Soak.h"
#include "app/StoreDump.h"
#include "engine/content/CheckContentCommand.h"
#include "engine/content/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoading.h"
#include "game/content/GameContent.h"
#include "game/content/GameSounds.h"
#include "game/courses/BuildCoursesCommand.h"
#include "game/flow/Edition.h"
#include "game/flow/ParTimes.h"
#include "game/ghost/GhostTextCommand.h"
#include "game/ghost/PlayButton.h"
#include "game/records/RunReplay.h"
#include "game/vehicle/DrawnParts.h"

namespace ridgerun {
// Written by the build: every linked module's RegisterTypes, in the module order.
void RegisterLinkedTypes();
}  // namespace ridgerun

namespace {

// Opens the session (store, sound) and runs the demo or a ride; returns the exit status. The
// scene and the session are gone when it returns, so that their last lines reach the log too.
int RunGame(ridgerun::Options o, ridgerun::LogFile& log) {
  std::string error;
  // Outside input is checked before anything is opened or loaded.
  if (!o.scriptFile.empty() && !ridgerun::ReadInputScript(o.scriptFile, error)) {
    std::cerr << "ridgerun: " << error << "\n";
    return 2;
  }
  // A run raced or watched: its file sets the level (and a replay's edition).
  std::optional<game::PlayButton::RaceRun> race;
  const bool replay = o.command == ridgerun::Command::Replay;
  if (!o.raceFile.empty() || replay) {
    race = ridgerun::ReadRunToPlay(o, error);
    if (!race) {
      std::cerr << "ridgerun: " << error << "\n";
      return 2;
    }
    if (replay && !o.seconds && o.headless) o.seconds = 10.0 + race->seconds;
  }
  const auto session = ridgerun::Session::Open(o, error);
  if (!session) {
    std::cerr << "ridgerun: " << error << "\n";
    return 2;
  }
  if (!session->StoreProblem().empty()) {
    std::cerr << "ridgerun: " << session->StoreProblem() << "\n";
    return 1;
  }
  ridgerun::ContentStores stores;  // outlive every scene made from them
  engine::Scene scene;
  session->HandTo(scene);
  if (o.command == ridgerun::Command::Demo) {
    ridgerun::BuildDemoScene(scene);
    return ridgerun::RunScene(scene, o, ridgerun::TraceExtra{}, &log);
  }
  // The trace follows the scene that runs: the loading scene, then the game scene it loads.
  const ridgerun::SceneTraceExtra trace = [edition = ridgerun::RunEdition(o)](engine::Scene& running,
                                                                              std::string& line) {
    ridgerun::AppendRideTrace(running, line, edition);
  };
  if (o.command == ridgerun::Command::Play) {
    // A plain run starts on the loading screen, which loads the game scene and hands over to it.
    if (!ridgerun::BuildLoadingScene(scene, o, stores, error)) {
      std::cerr << "ridgerun: " << error << "\n";
      return 1;
    }
    const int status = ridgerun::RunScene(scene, o, trace, &log);
    engine::SceneList::Clear();
    return status;
  }
  if (replay) o.command = ridgerun::Command::Ride;  // the run's level, loaded as a ride
  auto store = game::OpenContent(ridgerun::ContentDir(), &scene, error, game::SettingName(ridgerun::RunEdition(o)));
  if (store && o.command == ridgerun::Command::Ride &&
      !(o.rideCourse.empty() ? game::FindCourse(*store, o.rideLevel, error)
                             : game::FindRideableCourse(*store, o.rideCourse, error))) {
    std::cerr << "ridgerun: " << error << "\n";
    return 2;
  }
  if (!store || !ridgerun::BuildGameScene(scene, *store, o, error)) {
    std::cerr << "ridgerun: " << error << "\n";
    return 1;
  }
  game::RunReplay* director = replay ? scene.FindObjectOfType<game::RunReplay>() : nullptr;
  if (director) {
    director->Watch(std::move(*race), o.headless);
  } else if (race) {
    if (game::PlayButton* ghost = scene.FindObjectOfType<game::PlayButton>()) ghost->SetRace(std::move(race));
  }
  const int status = ridgerun::RunScene(scene, o, trace, &log);
  if (director && status == 0 && director->Finished()) std::cout << "ridgerun: the replay ended at its finish time\n";
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Component types first: content finds them by name. A name taken twice is a build fault.
  try {
    ridgerun::RegisterLinkedTypes();
  } catch (const std::logic_error& e) {
    std::cerr << "ridgerun: " << e.what() << "\n";
    return 70;
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto options = ridgerun::ParseOptions(args, error);
  if (!options) {
    std::cerr << "ridgerun: " << error << "\n";
    return 2;
  }
  ridgerun::Options o = *options;
  // The terminal is the player's: warnings and errors only, unless asked for every line. The log
  // file (--log) always has every line.
  engine::Log::SetStderrLevel(o.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
  switch (o.command) {
    case ridgerun::Command::Help:
      std::cout << ridgerun::HelpText();
      return 0;
    case ridgerun::Command::Version:
      std::cout << ridgerun::VersionText();
      return 0;
    case ridgerun::Command::CheckContent: {
      const std::string dir = o.commandArg.empty() ? ridgerun::ContentDir() : o.commandArg;
      game::RegisterContentAssets(dir);
      const int status = engine::RunCheckContentCommand(dir, std::cout, std::cerr);
      const int courseFaults = game::CheckCourseDescriptions(dir, std::cerr) +
                               game::CheckCourseContents(dir, std::cerr) + game::CheckParTimes(dir, std::cerr) +
                               game::CheckGameSounds(dir, std::cerr) + game::CheckVehicleLooks(dir, std::cerr);
      if (courseFaults) std::cout << "check-content: " << courseFaults << " fault(s) in the courses\n";
      return status != 0 ? status : courseFaults ? 1 : 0;
    }
    case ridgerun::Command::BuildCourses:
      return game::RunBuildCoursesCommand(o.commandArg.empty() ? ridgerun::ContentDir() : o.commandArg, std::cout,
                                          std::cerr);
    case ridgerun::Command::GhostText:
      return game::RunGhostTextCommand(std::cin, std::cout, std::cerr);
    case ridgerun::Command::Benchmark:
      return ridgerun::RunBenchmark(o, ridgerun::ContentDir());
    case ridgerun::Command::Soak:
      return ridgerun::RunSoak(o, ridgerun::ContentDir(), std::cout, std::cerr);
    case ridgerun::Command::StoreDump:
      return ridgerun::RunStoreDump(o, std::cout, std::cerr);
    case ridgerun::Command::ExportRun:
      return ridgerun::RunExportRun(o, std::cout, std::cerr);
    case ridgerun::Command::Replay:
    case ridgerun::Command::Ride:
    case ridgerun::Command::Demo:
      break;
    case ridgerun::Command::Play:
      if (!o.headless && !ridgerun::HasDisplay()) {
        o.headless = true;
        o.command = ridgerun::Command::Demo;
        if (!o.seconds) o.seconds = 5.0;
        std::cout << "No display found: running the headless engine demo for " << *o.seconds << " s.\n";
      }
      break;
  }
  // A window run asks the display first, before anything is opened or loaded: a display that is
  // missing or does not answer is one line and status 1, never a run into a window nobody sees.
  if (!o.headless) {
    const std::string problem = engine::Platform::WindowProblem();
    if (!problem.empty()) {
      std::cerr << "ridgerun: " << problem << "\n";
      return 1;
    }
  }
  // The log file comes first, so that it has every line: the store's and the sound's too.
  ridgerun::LogFile log;
  if (!log.Open(o.logFile, error)) {
    std::cerr << "ridgerun: " << error << "\n";
    return 2;
  }
#ifdef __EMSCRIPTEN__
  // The page's storedump=1 (engine/platform/web/pre.js): the edition's progress store as
  // store-dump prints it, on the console as "store <json>", before play starts.
  if (const char* dump = std::getenv("RIDGERUN_WEB_STORE_DUMP"); dump && std::string(dump) == "1") {
    std::ostringstream out, err;
    ridgerun::RunStoreDump(o, out, err);
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) std::cout << "store " << line << std::endl;
    if (!err.str().empty()) std::cerr << err.str();
  }
#endif
  const int status = RunGame(o, log);
  if (!log.Close(error)) {
    std::cerr << "ridgerun: " << error << "\n";
    return status == 0 ? 1 : status;
  }
  return status;
}
