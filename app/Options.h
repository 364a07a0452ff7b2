#pragma once
// Command-line options of the ridgerun executable. Every flag and subcommand is listed in
// HelpText(); a wrong flag yields one line naming it and exit status 2.

#include <optional>
#include <string>
#include <vector>

namespace ridgerun {

enum class Command { Play, Ride, Demo, CheckContent, GhostText, StoreDump, Help };

struct Options {
  Command command = Command::Play;
  std::string commandArg;              ///< folder for check-content
  int rideLevel = 1;                   ///< level for --ride: N or LevelN, 1 to 10
  std::string edition;                 ///< --edition: one of the twenty names; empty: the build's
  bool headless = false;               ///< --headless, or no display found
  std::string dataDir;                 ///< --data-dir
  double frameTime = 1.0 / 60.0;       ///< --frame-time, headless frame length in seconds
  std::optional<double> seconds;       ///< --seconds, stop after this much unscaled time
  std::string scriptFile;              ///< --script
  std::string logFile;                 ///< --log
  std::string traceFile;               ///< --trace
  std::string screenshotFile;          ///< --screenshot
  std::optional<double> screenshotAt;  ///< --at
};

/// Parses argv (without the program name). On a fault returns nullopt and sets `error` to one
/// line saying what is wrong.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
const char* HelpText();

}  // namespace ridgerun
