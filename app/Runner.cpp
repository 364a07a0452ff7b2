/*
 * Drives a scene through the frame loop and turns the outcome into an exit status. Riders,
 * watchers and output files are set up first, so a bad file name ends the run before a window
 * opens. During the loop, a hook before the frame feeds input and decides when to quit, scene
 * systems write the trace and the interface dump while rendering, and a hook after the frame moves
 * the run into a newly loaded scene. Afterwards the results are reported and the outputs closed,
 * where late write errors come to light.
 */
#include "app/Runner.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>

#include "app/CourseWatch.h"
#include "app/Paths.h"
#include "app/SoundRecorder.h"
#include "engine/core/FileText.h"
#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "engine/input/Input.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoading.h"
#include "engine/ui/UiDump.h"
#include "game/bot/NaiveRider.h"
#include "game/bot/RiderBot.h"
#include "game/flow/Settings.h"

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
  // Does not take ownership: `out` must stay alive until Open(nullptr, {}) detaches it. A detached
  // writer stays in its scene and writes nothing.
  void Open(OutputFile* out, SceneTraceExtra extra) {
    m_out = out;
    m_extra = std::move(extra);
  }
  void Render() override {
    if (!m_out) return;
    const engine::Clock& c = m_scene.GetClock();
    // One string serves all frames, so its storage can be reused instead of allocated for each
    // line.
    m_line.clear();
    m_line += "{\"frame\":";
    m_line += std::to_string(c.frame);
    m_line += ",\"unscaledTime\":";
    m_line += Seconds(c.unscaledTime);
    m_line += ",\"time\":";
    m_line += Seconds(c.gameTime);
    m_line += ",\"timeScale\":";
    m_line += engine::FormatFloat(c.timeScale);
    // Called while the object is still open, after "timeScale", so what it appends must start with
    // a comma and leave the brace to the next step.
    if (m_extra) m_extra(m_scene, m_line);
    m_line += "}\n";
    m_out->Write(m_line);
  }

private:
  engine::Scene& m_scene;
  OutputFile* m_out = nullptr;
  SceneTraceExtra m_extra;
  std::string m_line;
};

// `--dump-ui FILE --at SECONDS`: what is asked and what came of it, for the whole run (the run
// may go on in a scene loaded meanwhile).
struct UiDumpRequest {
  std::string path;
  double at = 0.0;
  // Means that the dump was tried, not that it worked; `problem` tells the two apart.
  bool done = false;
  std::string problem;
};

// Writes the interface tree of the first frame that starts at or after the request's time,
// after the frame is drawn (as the trace line is).
class UiDumpWriter : public engine::SceneSystem {
public:
  static constexpr int kSystemOrder = engine::SystemOrder::kTrace;
  explicit UiDumpWriter(engine::Scene& scene) : m_scene(scene) {}
  void Request(UiDumpRequest* request) { m_request = request; }
  void Render() override {
    // The same slack as the input script's: "0.1" is the frame that starts at 6 x 1/60 s.
    if (!m_request || m_request->done || m_scene.GetClock().unscaledTime + 1e-9 < m_request->at) return;
    // Set before writing, so that a failed dump is not tried again on the next frame.
    m_request->done = true;
    OutputFile out;
    if (out.Open(m_request->path)) {
      out.Write(engine::DumpUi(m_scene));
      // A failed Open() and a failed Close() both fall through to the message below, since both
      // leave their reason in Problem().
      if (out.Close()) return;
    }
    m_request->problem = "cannot write the interface dump " + m_request->path + ": " + out.Problem();
  }

private:
  engine::Scene& m_scene;
  UiDumpRequest* m_request = nullptr;
};

}  // namespace

std::optional<engine::InputScript> ReadInputScript(const std::string& path, std::string& error) {
  std::string text, why;
  if (!engine::ReadFileText(path, engine::InputScript::kMaxFileBytes, text, why)) {
    error = "cannot use the input script " + path + ": " + why;
    return std::nullopt;
  }
  auto script = engine::InputScript::Parse(text, why);
  // `why` comes from the parser here, while above it came from reading the file; the wording
  // differs so that the user knows which step failed.
  if (!script) error = "input script " + path + ", " + why;
  return script;
}

// ---- output files ----

OutputFile::~OutputFile() {
  // Closes without reporting, so a caller that wants to know whether the file is whole must call
  // Close() first.
  if (m_file) std::fclose(m_file);
}

bool OutputFile::Open(const std::string& path) {
  m_file = std::fopen(path.c_str(), "wb");
  if (!m_file) {
    m_problem = std::strerror(errno);
    return false;
  }
  return true;
}

void OutputFile::Write(std::string_view text, bool through) {
  // After the first failure later texts are dropped, so the error kept is the one that began the
  // trouble.
  if (!m_file || m_errno) return;
  // A short write can leave errno at 0; EIO stands in then, because a zero m_errno means that all
  // went well.
  if (std::fwrite(text.data(), 1, text.size(), m_file) != text.size() || (through && std::fflush(m_file) != 0))
    m_errno = errno ? errno : EIO;
}

bool OutputFile::Close() {
  // On a file already closed this repeats the earlier outcome, as m_errno is kept.
  if (!m_file) return m_errno == 0;
  if (!m_errno && std::fflush(m_file) != 0) m_errno = errno ? errno : EIO;
  // The handle is released even after a failed write, and an error found here does not replace an
  // earlier one.
  if (std::fclose(m_file) != 0 && !m_errno) m_errno = errno ? errno : EIO;
  m_file = nullptr;
  if (m_errno) m_problem = std::strerror(m_errno);
  return m_errno == 0;
}

LogFile::~LogFile() {
  // The sink holds `this`, so it must be gone before the object is; otherwise the next log line
  // would write through a dead pointer.
  if (m_sink) engine::Log::RemoveSink(*m_sink);
}

bool LogFile::Open(const std::string& path, std::string& error) {
  if (path.empty()) return true;
  if (!m_out.Open(path)) {
    error = "cannot write the log file " + path + ": " + m_out.Problem();
    return false;
  }
  m_path = path;
  // Frame 12 at 0.2 s gives a line such as "12 0.200 text".
  m_sink = engine::Log::AddSink([this](const engine::LogLine& l) {
    std::string line = std::to_string(l.frame);
    line += ' ';
    line += engine::FormatFixed(l.unscaledTime, 3);
    line += ' ';
    line += l.text;
    line += '\n';
    m_out.Write(line, /*through=*/true);
  });
  return true;
}

bool LogFile::Close(std::string& error) {
  // The sink goes first, so that no line arrives for a file being closed; the reset keeps the
  // destructor from removing it a second time.
  if (m_sink) engine::Log::RemoveSink(*m_sink);
  m_sink.reset();
  // With an empty path nothing was opened, and that counts as success.
  if (!m_out.IsOpen() || m_out.Close()) return true;
  error = "cannot write the log file " + m_path + ": " + m_out.Problem() + "; the log is incomplete";
  return false;
}

int RunScene(engine::Scene& scene, const Options& options, const TraceExtra& traceExtra, LogFile* log) {
  SceneTraceExtra extra;
  // An empty function is left empty, since a wrapper around it would look callable and throw when
  // called. The reference is good for the whole run because the call below returns before
  // traceExtra goes away.
  if (traceExtra) extra = [&traceExtra](engine::Scene&, std::string& line) { traceExtra(line); };
  return RunScene(scene, options, extra, log);
}

// Status 2 comes from the early returns, before the platform opens. Later, 1 stands for a failed
// platform, loop or output, and 3 for a rider or watch that did not reach the finish.
int RunScene(engine::Scene& scene, const Options& options, const SceneTraceExtra& traceExtra, LogFile* log) {
  std::optional<game::RiderBot> bot;
  if (!options.botFile.empty()) bot.emplace(options.botTap, game::StyleNumber(options.botStyle));
  std::optional<game::NaiveRider> naive;
  // An empty or unknown pattern name finds nothing, and the run then has no naive rider.
  if (const game::NaivePattern* pattern = game::FindNaivePattern(options.naivePattern))
    naive.emplace(*pattern, options.naiveLives);
  std::optional<game::FinishWatch> watch;
  if (options.untilFinish) watch.emplace();
  std::optional<CourseWatch> courseWatch;
  if (options.watch) {
    std::string error;
    if (!courseWatch.emplace().Open(options, ContentDir(), error)) {
      std::cerr << "ridgerun: " << error << "\n";
      return 2;
    }
  }
  std::optional<engine::InputScript> script;
  if (!options.scriptFile.empty()) {
    std::string error;
    script = ReadInputScript(options.scriptFile, error);
    if (!script) {
      std::cerr << "ridgerun: " << error << "\n";
      return 2;
    }
  }

  LogFile ownLog;
  // The caller's log is used when there is one. Whether `log` points at ownLog decides at the end
  // who closes it.
  if (!log) {
    std::string error;
    if (!ownLog.Open(options.logFile, error)) {
      std::cerr << "ridgerun: " << error << "\n";
      return 2;
    }
    log = &ownLog;
  }

  OutputFile traceOut;
  if (!options.traceFile.empty()) {
    if (!traceOut.Open(options.traceFile)) {
      std::cerr << "ridgerun: cannot write the trace file " << options.traceFile << ": " << traceOut.Problem() << "\n";
      return 2;
    }
    scene.GetOrAddSystem<TraceWriter>().Open(&traceOut, traceExtra);
  }
  SoundRecorder soundOut;
  if (!options.soundFile.empty() && !soundOut.Open(options.soundFile)) {
    std::cerr << "ridgerun: cannot write the sound file " << options.soundFile << ": " << soundOut.Problem() << "\n";
    return 2;
  }
  // Without --at the time is 0, so the dump is due at the first frame.
  UiDumpRequest dumpRequest{options.dumpUiFile, options.screenshotAt.value_or(0.0), false, {}};
  if (!options.dumpUiFile.empty()) scene.GetOrAddSystem<UiDumpWriter>().Request(&dumpRequest);
  // A scene loaded in the background (the first scene's load of the game) takes over the run
  // and its outputs from the frame after the load is done.
  std::vector<std::unique_ptr<engine::Scene>> loadedScenes;
  engine::Scene* current = &scene;
  // Returns the scene to go on with, or null to stay in the present one.
  const auto switchScene = [&](engine::Scene& from) -> engine::Scene* {
    std::unique_ptr<engine::Scene> next = engine::SceneList::AdvanceAfterFrame(from);
    if (!next) return nullptr;
    // The old scene's writer is detached before the new one takes the same file, so two scenes
    // never write to the trace at once. A run without a trace has no writer here and adds none.
    if (TraceWriter* t = from.GetSystem<TraceWriter>()) {
      t->Open(nullptr, {});
      next->GetOrAddSystem<TraceWriter>().Open(&traceOut, traceExtra);
    }
    if (UiDumpWriter* d = from.GetSystem<UiDumpWriter>()) {
      d->Request(nullptr);
      next->GetOrAddSystem<UiDumpWriter>().Request(&dumpRequest);
    }
    // The raw pointer is taken before the move empties `next`. It stays good when the vector
    // grows, because that moves the owning pointers and not the scenes.
    current = next.get();
    loadedScenes.push_back(std::move(next));
    return current;
  };

  engine::PlatformOptions platformOptions;
  // The screenshot matters only to a headless run, which needs a surface to draw on for it; a
  // window run stays in a window either way.
  platformOptions.mode = !options.headless                 ? engine::PlatformMode::Window
                         : !options.screenshotFile.empty() ? engine::PlatformMode::Offscreen
                                                           : engine::PlatformMode::Headless;
  platformOptions.width = options.width;
  platformOptions.height = options.height;
  if (platformOptions.mode == engine::PlatformMode::Window) {
    // A window takes the player's settings unless --size says otherwise.
    const game::Settings& settings = game::Settings::Current();
    if (!options.sizeGiven) {
      platformOptions.width = settings.windowWidth;
      platformOptions.height = settings.windowHeight;
    }
    platformOptions.fullscreen = settings.fullscreen;
  }
  // When neither flag was given the platform's own default is left alone.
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
#ifdef __EMSCRIPTEN__
    // In a page, a scripted ride steps at the fixed frame time as headless runs do, so that the
    // same script rides the same way whatever pace the browser keeps.
    if (!options.scriptFile.empty()) loop.fixedFrameSeconds = options.frameTime;
#endif
    // A headless run has nobody to close it, so it gets a limit: at the default 1/60 s a frame, 10
    // s is about 600 frames.
    loop.maxSeconds = options.seconds.value_or(options.headless ? 10.0 : -1.0);
    // The run lasts as long as it would without the screenshot: a picture never shortens a trace.
    loop.quitAfterScreenshot = false;
    if (!options.screenshotFile.empty())
      loop.screenshot = engine::ScreenshotRequest{options.screenshotFile, options.screenshotAt.value_or(0.0)};
    loop.afterFrame = switchScene;
    // Replaces the plain hook but still ends in switchScene(). The sound is recorded first, while
    // the frame's own scene is still the current one.
    if (soundOut.IsOpen())
      loop.afterFrame = [&](engine::Scene& s) {
        soundOut.Frame(options.frameTime);  // what the frame just played, a frame's length
        return switchScene(s);
      };
    // A course watched for edits keeps real time, so that its log and its reloads follow the clock.
    loop.realTime = options.watch;
    if (script || watch || bot || naive || courseWatch) {
      // Input sources run before the watch and the quit test, so the test sees what the bot and
      // the naive rider worked out for this very frame.
      loop.beforeFrame = [&script, &watch, &bot, &naive, &courseWatch](engine::Scene& s, double start) {
        if (courseWatch) courseWatch->BeforeFrame(s);
        if (script) script->Feed(s.Input(), start);
        if (bot) bot->BeforeFrame(s, s.Input(), start);
        if (naive) naive->BeforeFrame(s, s.Input(), start);
        if (watch) watch->BeforeFrame(s, start);
        // A second past the finish is enough to see the run end; a crash ends the bot's try.
        const game::FinishWatch* w = bot ? &bot->Watch() : watch ? &*watch : nullptr;
        // The bot's own watch takes precedence over that of --until-finish. A finish at 42.5 s
        // ends the run at the first frame that starts after 43.5 s. A crash counts only with the
        // bot; under --until-finish alone the run goes on, since the rider may still restart and
        // finish.
        if ((naive && naive->Done(start)) || (w && ((w->Finished() && start > w->FinishSeconds() + 1.0) ||
                                                    (bot && w->Crashed() && start > w->CrashSeconds() + 1.0)))) {
          // The hook returns nothing, so it ends the run the way a script would, by queueing a
          // quit event.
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

  // The verdicts below are given only while status is 0, so a failed window or loop is not
  // followed by a misleading report about the ride.
  if (bot && status == 0) {
    std::ofstream out(options.botFile, std::ios::binary | std::ios::trunc);
    // The script is saved even when the bot failed, and its first line says which it was.
    out << "# Played by the rider bot (ridgerun --bot, style " << options.botStyle << "), "
        << (bot->Finished() ? "reaching the finish" : "NOT reaching the finish") << ".\n"
        << bot->Script();
    // Closed before the check, because buffered text may fail only when it is flushed.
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
  if (naive && status == 0) {
    // One line for scripts/naive-check.sh to read.
    std::cout << "ridgerun: naive " << options.naivePattern << ": ";
    if (naive->Finished()) {
      std::cout << "finished on life " << naive->FinishLife() << " at "
                << engine::FormatFixed(naive->FinishSeconds(), 2) << " s\n";
    } else {
      std::cout << "no finish in " << naive->Lives() << (naive->Lives() == 1 ? " life" : " lives")
                << "; first life to x = " << engine::FormatFixed(naive->FirstLifeX(), 1)
                << " m, farthest x = " << engine::FormatFixed(naive->FarthestX(), 1) << " m\n";
      status = 3;
    }
  }
  // If the bot or the naive rider has already set status 3, this second verdict is left out.
  if (watch && status == 0) {
    if (watch->Finished()) {
      std::cout << "ridgerun: reached the finish at " << engine::FormatFixed(watch->FinishSeconds(), 2) << " s\n";
    } else {
      std::cerr << "ridgerun: did not reach the finish; the farthest the vehicle got was x = "
                << engine::FormatFixed(watch->FarthestX(), 1) << " m\n";
      status = 3;
    }
  }
  if (!options.dumpUiFile.empty() && status == 0) {
    // The problem is looked at before `done`, which is true after a failed dump as well.
    if (!dumpRequest.problem.empty()) {
      std::cerr << "ridgerun: " << dumpRequest.problem << "\n";
      status = 1;
    } else if (!dumpRequest.done) {
      std::cerr << "ridgerun: the run ended before --at " << engine::FormatDouble(*options.screenshotAt)
                << " s: no interface dump was written to " << options.dumpUiFile << "\n";
      status = 1;
    }
  }
  // From here on the outputs are closed whatever the status, and a failure turns even a 3 into 1:
  // an incomplete file outweighs a missed finish.
  if (soundOut.IsOpen() && !soundOut.Close()) {
    std::cerr << "ridgerun: cannot write the sound file " << options.soundFile << ": " << soundOut.Problem()
              << "; the recording is incomplete\n";
    status = 1;
  }
  // The caller's scene outlives traceOut, so the writer must let go of it before it is closed.
  // `current` is used because the run may have moved on from `scene`.
  if (TraceWriter* t = current->GetSystem<TraceWriter>()) t->Open(nullptr, {});
  if (traceOut.IsOpen() && !traceOut.Close()) {
    std::cerr << "ridgerun: cannot write the trace file " << options.traceFile << ": " << traceOut.Problem()
              << "; the trace is incomplete\n";
    status = 1;
  }
  // A log opened by the caller stays open, so that it can still take lines after this run.
  if (log == &ownLog) {
    std::string closeError;
    if (!ownLog.Close(closeError)) {
      std::cerr << "ridgerun: " << closeError << "\n";
      status = 1;
    }
  }
  return status;
}

}  // namespace ridgerun
