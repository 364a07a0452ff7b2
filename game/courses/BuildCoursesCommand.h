#pragma once
// `ridgerun build-courses [DIR]`: turns every course description DIR/courses/<Setting>/<Name>.course
// into the level template DIR/settings/<setting>/<Name>.json (the setting's name in lower case). `check-content` runs
// the same checks and reports a level that is missing or older than its description.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "game/courses/CourseDescription.h"

namespace game {

/// The level template made from the description of `name` in `setting`:
/// DIR/settings/<setting in lower case>/<name>.json.
std::filesystem::path CourseLevelPath(const std::filesystem::path& contentDir, const std::string& setting,
                                      const std::string& name);

/// One description read, checked and built.
struct BuiltCourse {
  std::filesystem::path source;
  std::string shown;             ///< the description as named in messages: "courses/Hills/Level1.course"
  std::filesystem::path target;  ///< the level template it makes
  std::string text;              ///< the level template, when the description has no fault
  std::vector<CourseFault> faults;
};
/// Reads, checks and builds the description `file` (DIR/courses/<Setting>/<Name>.course).
BuiltCourse BuildCourseFile(const std::filesystem::path& contentDir, const std::filesystem::path& file);
/// Writes a level template beside `target` and renames it over it; false with `problem` set.
bool WriteLevelFile(const std::filesystem::path& target, const std::string& text, std::string& problem);

/// Reads, checks and writes every description; a description with faults is not written.
/// Prints each fault as "file:line: piece: message" to `err` and a summary to `out`. Returns 0
/// when all were written, 1 when any had a fault or could not be written, 2 when `contentDir` is
/// not a folder.
int RunBuildCoursesCommand(const std::filesystem::path& contentDir, std::ostream& out, std::ostream& err);

/// The checks of build-courses without writing: faults of every description, and each level
/// template that is missing or differs from what its description makes ("run ridgerun
/// build-courses"). Prints each to `err`; returns how many there were.
int CheckCourseDescriptions(const std::filesystem::path& contentDir, std::ostream& err);

}  // namespace game
