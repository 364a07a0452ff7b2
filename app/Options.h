#pragma once
// Command-line options of the ridgerun executable. Every flag and subcommand is listed in
// HelpText(); a wrong flag yields one line naming it and exit status 2.

#include <optional>
#include <string>
#include <vector>

#include "game/adservices/AdServices.h"

namespace ridgerun {

enum class Command {
  Play,
  Ride,
  Demo,
  Benchmark,
  Soak,
  CheckContent,
  BuildCourses,
  GhostText,
  StoreDump,
  ExportRun,
  Replay,
  Help,
  Version
};

struct Options {
  Command command = Command::Play;
  std::string commandArg;              ///< folder for check-content and build-courses
  int rideLevel = 1;                   ///< level for --ride and --benchmark: N or LevelN, 1 to 10
  std::string rideCourse;              ///< --ride NAME: a course template ridden in level 1's place
  std::string edition;                 ///< --edition: one of the twenty names; empty: the build's
  bool headless = false;               ///< --headless, or no display found
  bool verbose = false;                ///< --verbose: every log line on the terminal, not only warnings
  std::string dataDir;                 ///< --data-dir
  std::string configDir;               ///< --config-dir: the settings' folder
  double frameTime = 1.0 / 60.0;       ///< --frame-time, headless frame length in seconds
  std::optional<double> seconds;       ///< --seconds, stop after this much unscaled time
  std::string scriptFile;              ///< --script
  std::string logFile;                 ///< --log
  std::string traceFile;               ///< --trace
  std::string soundFile;               ///< --sound: a headless run's sound, as a WAV file
  std::string screenshotFile;          ///< --screenshot
  std::optional<double> screenshotAt;  ///< --at: when the screenshot and the interface dump are taken
  std::string dumpUiFile;              ///< --dump-ui: the interface tree as JSON at --at
  bool untilFinish = false;            ///< --until-finish: end a second after the finish; status 3 if never
  std::string botFile;                 ///< --bot: the rider bot plays and writes its keys here
  int botStyle = 0;                    ///< --bot-style: which of the bot's ways of riding
  double botTap = 3.0;                 ///< when the bot taps to start the countdown, seconds
  std::string naivePattern;            ///< --naive: a naive player rides with this pattern
  int naiveLives = 0;                  ///< --lives: the naive player gives up after this many; 0: never
  bool watch = false;                  ///< --watch: rebuild and reload the course when its description changes
  /// --ads: when the advertising services report an advert ready; unset: never headless,
  /// 60 s after each request in a window (AdsAvailability gives the one in effect).
  std::optional<game::AdAvailability> ads;
  std::optional<bool> gles;  ///< --gles (true) or --gl (false); unset: the build's default
  bool sizeGiven = false;    ///< --size was given (else a window takes the settings' size)
  int width = 1280;          ///< --size WxH: the window or offscreen surface, pixels
  int height = 720;
  bool rideLevelGiven = false;  ///< --ride named a level (else --race rides its run's level)
  bool levelGiven = false;      ///< --level N was given (export-run's level, kept in rideLevel)
  std::string runFile;          ///< export-run's file to write, replay's file to play
  std::string raceFile;         ///< --race FILE: the run raced as the ghost
  int soakCycles = 1000;        ///< soak --cycles: crash, restart and finish cycles
  int soakCourses = 0;          ///< soak --courses: only the first N courses; 0: every course
};

/// The --ads setting in effect: the one given, else never headless and after:60 in a window.
game::AdAvailability AdsAvailability(const Options& options);

/// Parses argv (without the program name). On a fault returns nullopt and sets `error` to one
/// line saying what is wrong.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
const char* HelpText();

}  // namespace ridgerun
