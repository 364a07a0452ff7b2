/*
 * Polls one course description and swaps the rebuilt level into the running game. Open finds the
 * file and records its time stamp and size; it has to succeed before BeforeFrame is called once
 * per frame. BeforeFrame compares the file with that record and calls Rebuild on a change, which
 * builds, writes and starts loading the level. The load then runs over later frames, and
 * BeforeFrame recognises its end by the prompt on the loading label. Problems in building or
 * writing end in ShowFault and leave the current level alone.
 */
#include "app/CourseWatch.h"

#include <cctype>
#include <system_error>

#include "app/Ride.h"
#include "engine/content/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "game/courses/BuildCoursesCommand.h"
#include "game/flow/Edition.h"
#include "game/flow/MenuManager.h"

namespace ridgerun {
namespace fs = std::filesystem;

namespace {

// Bounds the file system calls to about ten looks a second, whatever the frame rate.
constexpr auto kLookEvery = std::chrono::milliseconds(100);
// The loading pauses of a rebuilt course: just longer than an old object takes to go.
constexpr float kQuickLoadPause = 0.12f;

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

bool CourseWatch::Open(const Options& options, const fs::path& contentDir, std::string& error) {
  m_contentDir = contentDir;
  m_course = options.rideCourse.empty() ? "Level" + std::to_string(options.rideLevel) : options.rideCourse;
  const std::string setting = game::SettingName(RunEdition(options));
  std::error_code ec;
  // With the error code a missing courses folder gives an empty loop instead of an exception, and
  // ends in the error below.
  for (const auto& dir : fs::directory_iterator(contentDir / "courses", ec)) {
    const fs::path file = dir.path() / (m_course + ".course");
    // Only the folder's name is lowered, so a folder "Hills" matches the setting "hills". The
    // setting name itself must already be lower case.
    if (dir.is_directory() && Lower(dir.path().filename().string()) == setting && fs::is_regular_file(file, ec)) {
      m_description = file;
      m_shown = (fs::path("courses") / dir.path().filename() / file.filename()).generic_string();
      break;
    }
  }
  if (m_description.empty()) {
    error = "--watch: " + m_course + " of the " + setting + " setting has no course description (courses/<Setting>/" +
            m_course + ".course in " + contentDir.string() + "); a hand-made level cannot be watched";
    return false;
  }
  // Recording the state here means that a save made while the first load is still running counts
  // as a change.
  m_stamp = fs::last_write_time(m_description, ec);
  m_size = fs::file_size(m_description, ec);
  m_nextLook = Clock::now() + kLookEvery;
  return true;
}

void CourseWatch::BeforeFrame(engine::Scene& scene) {
  game::MenuManager* flow = game::MenuManager::Instance.Get();
  // The loading label showing this text is the sign that a level is ready, here and for rebuilt
  // levels below. Changing the prompt's wording in the game would silence both reports.
  if (!m_ready && flow && flow->_LoadingLabel && flow->_LoadingLabel->GetText() == "Tap To Start") {
    // Once the level first stands, the designer (and a test) knows edits are picked up from now.
    m_ready = true;
    engine::Log::Info("watch: " + m_course + " loaded; watching " + m_shown + " for changes");
  }
  if (m_loading && flow) {
    // The new level stands once the flow asks for the tap again.
    const engine::TextLabel* label = flow->_LoadingLabel.Get();
    if (label && label->GetText() == "Tap To Start") {
      m_loading = false;
      // Ends the short pause set by Rebuild, so later ordinary loads wait the full second again.
      flow->loadPauseSeconds = 1.f;
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - m_seen).count();
      engine::Log::Info("watch: " + m_course + " rebuilt from " + m_shown + " and loaded in " +
                        engine::FormatFixed(ms, 0) + " ms");
    }
  }
  const Clock::time_point now = Clock::now();
  if (now < m_nextLook) return;
  m_nextLook = now + kLookEvery;
  std::error_code ec;
  const fs::file_time_type stamp = fs::last_write_time(m_description, ec);
  const std::uintmax_t size = ec ? 0 : fs::file_size(m_description, ec);
  // If the file cannot be examined, as when an editor is replacing it, the old record stays and
  // the next look tries again. Comparing the size as well catches a second save that left the time
  // stamp equal.
  if (ec || (stamp == m_stamp && size == m_size)) return;
  // Stored before the rebuild, so a faulty description is reported once and not at every look.
  m_stamp = stamp;
  m_size = size;
  m_seen = now;
  Rebuild(scene);
}

void CourseWatch::Rebuild(engine::Scene& scene) {
  const game::BuiltCourse built = game::BuildCourseFile(m_contentDir, m_description);
  if (!built.faults.empty()) {
    for (const game::CourseFault& f : built.faults)
      engine::Log::Error("watch", game::FormatCourseFault(built.shown, f) + " (the level ridden stays)");
    ShowFault(scene, game::FormatCourseFault(built.shown, built.faults.front()));
    return;
  }
  // The level file is written only after a build without faults, so a faulty description never
  // replaces it.
  std::string problem;
  if (!game::WriteLevelFile(built.target, built.text, problem)) {
    engine::Log::Error("watch", problem + " (the level ridden stays)");
    ShowFault(scene, problem);
    return;
  }
  ShowFault(scene, "");
  game::MenuManager* flow = game::MenuManager::Instance.Get();
  engine::ResourceStore* store = engine::ResourceStore::Current();
  if (!flow || !store || flow->_LevelNumber < 1) return;
  // The template must be reloaded before LoadLevel, so that the level is made from the file just
  // written.
  store->ReloadTemplate(m_course);
  flow->loadPauseSeconds = kQuickLoadPause;
  flow->LoadLevel(flow->_LevelNumber);
  m_loading = true;
}

void CourseWatch::ShowFault(engine::Scene& scene, const std::string& text) {
  engine::TextLabel* label = m_fault.Get();
  // No canvas is created until there is a first fault to show.
  if (!label && text.empty()) return;
  // A label belonging to another scene cannot be shown in this one, so a new canvas is made here.
  if (!label || label->GetGameObject().GetScene() != &scene) {
    engine::GameObject& root = scene.CreateObject(kFaultObject);
    auto& canvas = root.AddComponent<engine::Canvas>();
    canvas.referenceResolution = {1280.f, 720.f};
    canvas.sortingOrder = 900;
    engine::GameObject& o =
        engine::CreateRect(root, "Fault", {{0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}, {0.f, -60.f}, {-40.f, 80.f}})
            .GetGameObject();
    label = &o.AddComponent<engine::TextLabel>();
    label->fontSize = 22.f;
    label->color = engine::Color{1.f, 0.35f, 0.3f, 1.f};
    // Lets taps through to the game underneath.
    label->raycastTarget = false;
    m_fault = label;
  }
  label->SetText(text);
  label->GetGameObject().SetActive(!text.empty());
}

}  // namespace ridgerun
