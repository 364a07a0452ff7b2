/*
 * Hands log lines to stderr and to registered sinks, all through one shared state. The tagged
 * helpers build their text and end in Write, which stamps the line with the frame and time last
 * given to SetClock. LogCapture is such a sink, registered for as long as the object lives.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct LogState {
  std::vector<std::pair<Log::SinkId, std::function<void(const LogLine&)>>> sinks;
  Log::SinkId nextId = 1;
  bool toStderr = true;
  LogLevel stderrLevel = LogLevel::Info;
  long long frame = 0;
  double unscaledTime = 0.0;
};

// Built on the first call, so logging from another file's static initialiser finds it ready.
LogState& State() {
  static LogState state;
  return state;
}

std::string Tagged(std::string_view tag, std::string_view text) {
  std::string line;
  line.reserve(tag.size() + text.size() + 3);
  line += '[';
  line += tag;
  line += "] ";
  line += text;
  return line;
}

}  // namespace

namespace Log {

void Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  LogLine line{level, std::string(text), s.frame, s.unscaledTime};
  if (s.toStderr && level >= s.stderrLevel) {
    std::fwrite(line.text.data(), 1, line.text.size(), stderr);
    std::fputc('\n', stderr);
  }
  // A sink may add or remove sinks; walk a copy of the ids.
  auto sinks = s.sinks;
  // The level test above applies to stderr alone. A sink removed during this walk still gets the
  // current line, and one added waits for the next.
  for (auto& [id, sink] : sinks) sink(line);
}

void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Info(std::string_view tag, std::string_view text) { Write(LogLevel::Info, Tagged(tag, text)); }
void Warning(std::string_view tag, std::string_view text) { Write(LogLevel::Warning, Tagged(tag, text)); }
void Error(std::string_view tag, std::string_view text) { Write(LogLevel::Error, Tagged(tag, text)); }

SinkId AddSink(std::function<void(const LogLine&)> sink) {
  LogState& s = State();
  const SinkId id = s.nextId++;
  s.sinks.emplace_back(id, std::move(sink));
  return id;
}

void RemoveSink(SinkId id) {
  auto& sinks = State().sinks;
  std::erase_if(sinks, [id](const auto& entry) { return entry.first == id; });
}

void SetStderr(bool on) { State().toStderr = on; }
void SetStderrLevel(LogLevel least) { State().stderrLevel = least; }

void SetClock(long long frame, double unscaledTime) {
  State().frame = frame;
  State().unscaledTime = unscaledTime;
}

}  // namespace Log

// The sink holds this object's address, so the destructor must remove it; m_lines is declared
// before m_id and therefore exists before the sink can run.
LogCapture::LogCapture() : m_id(Log::AddSink([this](const LogLine& l) { m_lines.push_back(l); })) {}
LogCapture::~LogCapture() { Log::RemoveSink(m_id); }

bool LogCapture::Contains(std::string_view text) const {
  for (const LogLine& l : m_lines)
    if (l.text == text) return true;
  return false;
}

}  // namespace engine
