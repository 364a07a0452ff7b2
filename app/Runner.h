#pragma once
// Runs a scene frame by frame: in a window at the real frame time, or headless at a fixed frame
// time (tests, bots, benchmarks), with scripted input, a log file, a per-frame JSON trace and a
// screenshot.

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/Options.h"
#include "engine/input/Input.h"

namespace engine {
class Scene;
}

namespace ridgerun {

/// Adds the game's own members to a trace line: called with the text so far (ending in a
/// member, no closing brace); appends `,"name":value` pairs.
using TraceExtra = std::function<void(std::string& line)>;
/// The same, told which scene the line is of: a run that loads a scene in the background goes
/// on in that scene.
using SceneTraceExtra = std::function<void(engine::Scene& scene, std::string& line)>;

/// Reads and checks the input script `path` (at most InputScript::kMaxFileBytes). nullopt with
/// one line in `error` naming the file and what is wrong.
std::optional<engine::InputScript> ReadInputScript(const std::string& path, std::string& error);

/// A file the run writes as it goes (the trace, the log). A write that fails is remembered, and
/// Close() reports it, so that a full disk never passes for a complete file.
class OutputFile {
public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Creates or empties the file. False with Problem() set when it cannot be opened for writing.
  bool Open(const std::string& path);
  bool IsOpen() const { return m_file != nullptr; }
  /// Buffered; `through` hands each text to the system at once, so that a run that is killed
  /// still leaves everything written before the kill.
  void Write(std::string_view text, bool through = false);
  /// Writes out what is buffered and closes; false with Problem() set when any write failed.
  bool Close();
  /// Why the file failed ("No space left on device").
  const std::string& Problem() const { return m_problem; }

private:
  std::FILE* m_file = nullptr;
  int m_errno = 0;
  std::string m_problem;
};

/// `--log FILE`: every log line from Open() to Close(), as "<frame> <unscaled seconds> <text>".
/// The program opens it before anything else logs (the store, the sound output).
class LogFile {
public:
  LogFile() = default;
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  /// Starts capturing into `path`; an empty path captures nothing. False with `error` set to one
  /// line when the file cannot be written.
  bool Open(const std::string& path, std::string& error);
  /// Stops capturing. False with `error` set to one line when a line could not be written.
  bool Close(std::string& error);

private:
  std::string m_path;
  OutputFile m_out;
  std::optional<int> m_sink;
};

/// Runs until --seconds of unscaled time have passed (headless: 10 s when not given), or the
/// script or the window asks to quit. Headless runs draw nothing unless a screenshot is asked
/// for; then they render offscreen; a screenshot never ends the run early. Returns the process
/// exit status: 0; 1 when the window or the screenshot fails, the screenshot's time is never
/// reached, or the trace or log could not be written whole; 2 after one line on stderr when a
/// file named by the options cannot be read or opened. `log`, when given, is the log file the
/// caller opened already (and closes itself); otherwise --log is opened for the run.
int RunScene(engine::Scene& scene, const Options& options, const TraceExtra& traceExtra = {}, LogFile* log = nullptr);
/// The same with the trace members of whichever scene runs.
int RunScene(engine::Scene& scene, const Options& options, const SceneTraceExtra& traceExtra, LogFile* log);

}  // namespace ridgerun
