#pragma once
// The engine's log: plain lines to stderr and to any number of sinks (tests and the headless
// runner capture them). Every line carries the frame number and unscaled time at which it was
// written, as set by the frame loop.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level = LogLevel::Info;
  std::string text;           ///< the line as written, tag included ("[physics] ...")
  long long frame = 0;        ///< frame number when written
  double unscaledTime = 0.0;  ///< seconds since the loop started
};

namespace Log {

/// Plain line ("loading scene Game").
void Info(std::string_view text);
/// An informative line with its module's tag: "[tag] text" ("[vehicle] Crashed with Rock").
void Info(std::string_view tag, std::string_view text);
/// A line with a subsystem tag: "[tag] text".
void Warning(std::string_view tag, std::string_view text);
void Error(std::string_view tag, std::string_view text);
void Write(LogLevel level, std::string_view text);

using SinkId = int;
/// Adds a sink that receives every line; returns an id for RemoveSink. Sinks run in the order
/// added, on the main thread.
SinkId AddSink(std::function<void(const LogLine&)> sink);
void RemoveSink(SinkId id);
/// Whether lines also go to stderr (default true; tests may silence it).
void SetStderr(bool on);
/// The least level that goes to stderr (default Info: every line). The game's terminal gets
/// warnings and errors only unless run with --verbose; sinks (the --log file) get every line.
void SetStderrLevel(LogLevel least);
/// Set by the frame loop so that each line carries where in time it was written.
void SetClock(long long frame, double unscaledTime);

}  // namespace Log

/// Collects log lines while alive; for tests.
class LogCapture {
public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<LogLine>& Lines() const { return m_lines; }
  bool Contains(std::string_view text) const;
  void Clear() { m_lines.clear(); }

private:
  std::vector<LogLine> m_lines;
  Log::SinkId m_id;
};

}  // namespace engine
