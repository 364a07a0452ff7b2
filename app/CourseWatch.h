#pragma once
// `ridgerun --ride N --watch`: live editing of a course. The description of the course ridden
// (content/courses/<Setting>/<Name>.course) is looked at every 0.1 s of real time; when it has
// changed it is read, checked and built again. A course without faults is written to its level
// template and loaded in place of the one ridden, and one log line names the course and the time
// from seeing the change to the new level standing there. A faulty one keeps the level ridden: its
// faults go to the log (file, line, piece) and the first stands on the screen until the file
// changes again.

#include <chrono>
#include <filesystem>
#include <string>

#include "app/Options.h"
#include "engine/scene/Object.h"

namespace engine {
class Scene;
class TextLabel;
}  // namespace engine

namespace ridgerun {

class CourseWatch {
public:
  /// Finds the description of the course that `options` rides; false with `error` when the course
  /// has none (a hand-made level).
  bool Open(const Options& options, const std::filesystem::path& contentDir, std::string& error);
  void BeforeFrame(engine::Scene& scene);

  /// The on-screen fault's object: a canvas of its own, named so in the trace's labels.
  static constexpr const char* kFaultObject = "CourseWatch";

private:
  void Rebuild(engine::Scene& scene);
  void ShowFault(engine::Scene& scene, const std::string& text);

  using Clock = std::chrono::steady_clock;
  std::filesystem::path m_contentDir, m_description;
  std::string m_course;  ///< the template's name, "Level3"
  std::string m_shown;   ///< the description as messages name it, "courses/Hills/Level3.course"
  std::filesystem::file_time_type m_stamp{};
  std::uintmax_t m_size = 0;
  Clock::time_point m_nextLook{};
  Clock::time_point m_seen{};  ///< when the change being loaded was seen
  bool m_loading = false;      ///< a rebuilt level is loading: report when it stands
  bool m_ready = false;        ///< the first load stood and was reported
  engine::Ref<engine::TextLabel> m_fault;
};

}  // namespace ridgerun
