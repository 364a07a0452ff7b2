#include "app/Runner.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "engine/input/Input.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Scene.h"
#include "game/bot/RiderBot.h"

namespace ridgerun {
namespace {

// Times summed frame by frame carry binary noise (0.060000000000000005); a microsecond is far
// below any frame time, so the trace shows times rounded to it.
std::string Seconds(double t) { return engine::FormatDouble(std::round(t * 1e6) / 1e6); }

// Writes one JSON line per frame right after the late updates (the render phase).
class TraceWriter : public engine::SceneSystem {
public:
  static constexpr int kSystemOrder = engine::SystemOrder::kTrace;
  explicit TraceWriter(engine::Scene& scene) : m_scene(scene) {}
  void Open(std::ofstream* out, TraceExtra extra) {
    m_out = out;
    m_extra = std::move(extra);
  }
  void Render() override {
    if (!m_out) return;
    const engine::Clock& c = m_scene.GetClock();
    m_line.clear();
    m_line += "{\"frame\":";
    m_line += std::to_string(c.frame);
    m_line += ",\"unscaledTime\":";
    m_line += Seconds(c.unscaledTime);
    m_line += ",\"time\":";
    m_line += Seconds(c.gameTime);
    m_line += ",\"timeScale\":";
    m_line += engine::FormatFloat(c.timeScale);
    if (m_extra) m_extra(m_line);
    m_line += "}\n";
    m_out->write(m_line.data(), static_cast<std::streamsize>(m_line.size()));
  }

private:
  engine::Scene& m_scene;
  std::ofstream* m_out = nullptr;
  TraceExtra m_extra;
  std::string m_line;
};

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

}  // namespace

int RunScene(engine::Scene& scene, const Options& options, const TraceExtra& traceExtra) {
  std::optional<game::RiderBot> bot;
  if (!options.botFile.empty()) bot.emplace(options.botTap, game::StyleNumber(options.botStyle));
  std::optional<game::FinishWatch> watch;
  if (options.untilFinish) watch.emplace();
  std::optional<engine::InputScript> script;
  if (!options.scriptFile.empty()) {
    std::string text, error;
    if (!ReadFile(options.scriptFile, text)) {
      std::cerr << "ridgerun: cannot read the input script " << options.scriptFile << "\n";
      return 2;
    }
    script = engine::InputScript::Parse(text, error);
    if (!script) {
      std::cerr << "ridgerun: input script " << options.scriptFile << ", " << error << "\n";
      return 2;
    }
  }

  std::ofstream logOut;
  std::optional<engine::Log::SinkId> logSink;
  if (!options.logFile.empty()) {
    logOut.open(options.logFile, std::ios::binary | std::ios::trunc);
    if (!logOut) {
      std::cerr << "ridgerun: cannot write the log file " << options.logFile << "\n";
      return 2;
    }
    logSink = engine::Log::AddSink([&logOut](const engine::LogLine& l) {
      logOut << l.frame << ' ' << engine::FormatFixed(l.unscaledTime, 3) << ' ' << l.text << '\n';
    });
  }

  std::ofstream traceOut;
  if (!options.traceFile.empty()) {
    traceOut.open(options.traceFile, std::ios::binary | std::ios::trunc);
    if (!traceOut) {
      std::cerr << "ridgerun: cannot write the trace file " << options.traceFile << "\n";
      if (logSink) engine::Log::RemoveSink(*logSink);
      return 2;
    }
    scene.GetOrAddSystem<TraceWriter>().Open(&traceOut, traceExtra);
  }

  engine::PlatformOptions platformOptions;
  platformOptions.mode = !options.headless                 ? engine::PlatformMode::Window
                         : !options.screenshotFile.empty() ? engine::PlatformMode::Offscreen
                                                           : engine::PlatformMode::Headless;
  platformOptions.width = options.width;
  platformOptions.height = options.height;
  if (options.gles) platformOptions.gles = *options.gles;
  engine::Platform platform;
  std::string error;
  int status = 0;
  if (!platform.Open(platformOptions, error)) {
    std::cerr << "ridgerun: " << error << "\n";
    status = 1;
  } else {
    engine::FrameLoopOptions loop;
    loop.fixedFrameSeconds = options.headless ? options.frameTime : 0.0;
    loop.maxSeconds = options.seconds.value_or(options.headless ? 10.0 : -1.0);
    if (!options.screenshotFile.empty())
      loop.screenshot = engine::ScreenshotRequest{options.screenshotFile, options.screenshotAt.value_or(0.0)};
    if (script) loop.beforeFrame = [&script](engine::Scene& s, double start) { script->Feed(s.Input(), start); };
    if (watch) {
      loop.beforeFrame = [&script, &watch](engine::Scene& s, double start) {
        if (script) script->Feed(s.Input(), start);
        watch->BeforeFrame(s, start);
        if (watch->Finished() && start > watch->FinishSeconds() + 1.0) {
          engine::InputEvent quit;
          quit.type = engine::InputEvent::Type::Quit;
          s.Input().Queue(quit);
        }
      };
    }
    if (bot) {
      loop.beforeFrame = [&bot](engine::Scene& s, double start) {
        bot->BeforeFrame(s, s.Input(), start);
        // A second past the finish is enough to see the run end; a crash ends the bot's try.
        const game::FinishWatch& w = bot->Watch();
        if ((w.Finished() && start > w.FinishSeconds() + 1.0) || (w.Crashed() && start > w.CrashSeconds() + 1.0)) {
          engine::InputEvent quit;
          quit.type = engine::InputEvent::Type::Quit;
          s.Input().Queue(quit);
        }
      };
    }
    if (!engine::RunFrameLoop(scene, platform, loop, error)) {
      std::cerr << "ridgerun: " << error << "\n";
      status = 1;
    }
  }

  if (bot && status == 0) {
    std::ofstream out(options.botFile, std::ios::binary | std::ios::trunc);
    out << "# Played by the rider bot (ridgerun --bot, style " << options.botStyle << "), "
        << (bot->Finished() ? "reaching the finish" : "NOT reaching the finish") << ".\n"
        << bot->Script();
    out.close();
    if (!out) {
      std::cerr << "ridgerun: cannot write the bot's script " << options.botFile << "\n";
      status = 1;
    } else if (!bot->Finished()) {
      std::cerr << "ridgerun: the bot did not reach the finish (style " << options.botStyle << "; "
                << (bot->Watch().Crashed() ? "crashed" : "stopped")
                << " at x = " << engine::FormatFixed(bot->Watch().FarthestX(), 1) << " m)\n";
      status = 3;
    }
  }
  if (watch && status == 0) {
    if (watch->Finished()) {
      std::cout << "ridgerun: reached the finish at " << engine::FormatFixed(watch->FinishSeconds(), 2) << " s\n";
    } else {
      std::cerr << "ridgerun: did not reach the finish; the farthest the vehicle got was x = "
                << engine::FormatFixed(watch->FarthestX(), 1) << " m\n";
      status = 3;
    }
  }
  if (TraceWriter* t = scene.GetSystem<TraceWriter>()) t->Open(nullptr, {});
  if (logSink) engine::Log::RemoveSink(*logSink);
  return status;
}

}  // namespace ridgerun
