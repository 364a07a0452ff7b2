/*
 * Turns course descriptions under content/courses into level files, and checks that the level
 * files on disk still match them. Each description goes through one pipeline: read, lay out,
 * check, dress from its setting's kit, check again, render to text. Faults gather in the result
 * instead of stopping the run, so one pass reports on many files. Building and checking share that
 * pipeline and differ at its end: one writes the text, the other compares it with what is on disk.
 */
#include "game/courses/BuildCoursesCommand.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include "game/courses/CourseBuilder.h"
#include "game/courses/CourseDescription.h"

namespace game {
namespace fs = std::filesystem;

namespace {

using Made = BuiltCourse;

// Level templates written from descriptions stay well under this.
constexpr std::uintmax_t kMaxLevelBytes = 4 * 1024 * 1024;

// Returns nullopt on failure and sets `problem` to a phrase without a subject ("is 70000 bytes,
// ..."), which the caller shows after the file's name. The size is asked first, so an oversized
// file is refused before any of it is loaded. An empty file is a success and gives an empty
// string.
std::optional<std::string> ReadSmallFile(const fs::path& path, std::uintmax_t limit, std::string& problem) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) {
    problem = "cannot be read (" + ec.message() + ")";
    return std::nullopt;
  }
  if (size > limit) {
    problem = "is " + std::to_string(size) + " bytes, more than the " + std::to_string(limit) +
              " bytes allowed here: split the course";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // The size query succeeding does not mean the file can be opened, so the stream is tested as
  // well.
  if (!in && !in.eof()) {
    problem = "cannot be read";
    return std::nullopt;
  }
  return text.str();
}

// One description read, checked, dressed from its setting's kit and built; `kitOf` gives the
// kit of a setting (null when it has none or it is faulty, its faults reported elsewhere).
template <class KitOf>
BuiltCourse BuildOne(const fs::path& contentDir, const fs::path& file, KitOf&& kitOf) {
  // The folder and file name decide the setting and the course name: courses/Desert/Mesa.course
  // gives setting "Desert" and stem "Mesa", whatever the text inside says.
  BuiltCourse m;
  m.source = file;
  const std::string setting = file.parent_path().filename().string();
  const std::string stem = file.stem().string();
  m.shown = (fs::path("courses") / setting / file.filename()).generic_string();
  m.target = CourseLevelPath(contentDir, setting, stem);
  std::string problem;
  const std::optional<std::string> text = ReadSmallFile(file, kMaxCourseBytes, problem);
  if (!text) {
    m.faults.push_back({0, "", problem});
    return m;
  }
  const CourseDescription course = ReadCourseDescription(*text, m.shown, m.faults);
  // Later stages run even when reading found faults, so that the faults of every stage are listed
  // together. Dressing adds to the layout, so it must come before CheckScenery and the template.
  CourseLayout layout = LayOutCourse(course);
  CheckCourse(course, layout, m.faults);
  const SceneryKit* kit = kitOf(setting);
  if (kit) DressCourse(course, *kit, layout);
  CheckScenery(course, layout, kit, m.faults);
  // The level's path comes from the file's name, so a differing name inside would leave the course
  // known by two names. An empty name is not compared here; the same goes for the setting below.
  if (!course.name.empty() && course.name != stem)
    m.faults.push_back(
        {0, "", "names the course '" + course.name + "' but the file is " + stem + ".course; make them the same"});
  if (!course.setting.empty() && course.setting != setting)
    m.faults.push_back(
        {0, "", "says 'setting " + course.setting + "' but lies in courses/" + setting + "; make them the same"});
  // With any fault the text stays empty, so a faulty course has nothing to write.
  if (m.faults.empty()) m.text = WriteCourseTemplate(course, layout, m.shown, kit);
  return m;
}

// Every description under contentDir/courses, sorted, each read, checked and built.
std::vector<Made> MakeAll(const fs::path& contentDir) {
  std::vector<Made> all;
  const fs::path root = contentDir / "courses";
  std::error_code ec;
  // No courses folder means no courses, not a fault.
  if (!fs::is_directory(root, ec)) return all;
  std::vector<fs::path> files;
  for (const auto& settingDir : fs::directory_iterator(root, ec)) {
    if (!settingDir.is_directory()) continue;
    for (const auto& entry : fs::directory_iterator(settingDir.path(), ec))
      if (entry.is_regular_file() && entry.path().extension() == ".course") files.push_back(entry.path());
  }
  // Directory iteration has no set order; sorting keeps the reports in the same order from run to
  // run.
  std::sort(files.begin(), files.end());
  // Each setting's kit, read once: its faults are reported against the kit's file.
  std::map<std::string, std::optional<SceneryKit>> kits;
  // Runs inside BuildOne, before that course is appended, so a kit's faults stand ahead of the
  // first course that uses it. Such an entry has no target or text.
  auto kitOf = [&](const std::string& setting) -> const SceneryKit* {
    auto it = kits.find(setting);
    if (it == kits.end()) {
      const fs::path file = SceneryKitPath(contentDir, setting);
      Made k;
      k.source = file;
      k.shown = (fs::path("scenery") / (setting + ".kit")).generic_string();
      std::error_code exists;
      if (!fs::exists(file, exists))
        k.faults.push_back({0, "", "is missing: every setting has a scenery kit (see docs/look.md)"});
      std::optional<SceneryKit> kit = k.faults.empty() ? LoadSceneryKit(file, k.faults) : std::nullopt;
      if (!k.faults.empty()) all.push_back(std::move(k));
      // A failed load is stored too, as an empty optional, so a second course of the setting does
      // not report the kit again. Map nodes don't move, so the pointer returned below outlives
      // later insertions.
      it = kits.emplace(setting, std::move(kit)).first;
    }
    return it->second ? &*it->second : nullptr;
  };
  for (const fs::path& file : files) all.push_back(BuildOne(contentDir, file, kitOf));
  return all;
}

}  // namespace

// Builds a single description with its own kit. There is no separate entry for the kit here, so
// its faults are added to the course's after the build: judge the result by its faults, not by
// whether it has text.
BuiltCourse BuildCourseFile(const fs::path& contentDir, const fs::path& file) {
  std::vector<CourseFault> kitFaults;
  std::optional<SceneryKit> kit;
  const std::string setting = file.parent_path().filename().string();
  const fs::path kitFile = SceneryKitPath(contentDir, setting);
  std::error_code exists;
  if (fs::exists(kitFile, exists)) kit = LoadSceneryKit(kitFile, kitFaults);
  BuiltCourse m = BuildOne(contentDir, file, [&](const std::string&) { return kit ? &*kit : nullptr; });
  for (const CourseFault& f : kitFaults)
    m.faults.push_back({0, "", FormatCourseFault((fs::path("scenery") / (setting + ".kit")).generic_string(), f)});
  return m;
}

bool WriteLevelFile(const fs::path& target, const std::string& text, std::string& problem) {
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  // Written beside the target and renamed over it, so that a failed write never leaves half a level.
  const fs::path temp = target.string() + ".tmp";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file << text;
    // Closed before the test, because buffered bytes may fail to reach the disk only at this
    // flush. A folder that could not be created above also shows up here, as a failed open.
    file.close();
    if (!file) {
      problem = "cannot write " + temp.string() + "; check that the folder is writable";
      fs::remove(temp, ec);
      return false;
    }
  }
  fs::rename(temp, target, ec);
  if (ec) {
    problem = "cannot write " + target.string() + " (" + ec.message() + ")";
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

// Setting "Desert" and name "Mesa" give settings/desert/Mesa.json under contentDir: the folder is
// lowered, the name keeps its case.
fs::path CourseLevelPath(const fs::path& contentDir, const std::string& setting, const std::string& name) {
  // The edition's setting folder (content/settings/<setting in lower case>) comes first in the
  // resource store's search path, so its levels take the place of the shipped ones.
  std::string folder;
  for (char c : setting) folder += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return contentDir / "settings" / folder / (name + ".json");
}

// Returns 2 when contentDir is not a folder, 1 when anything was faulty or could not be written,
// otherwise 0. Sound courses are written even if others fail.
int RunBuildCoursesCommand(const fs::path& contentDir, std::ostream& out, std::ostream& err) {
  std::error_code ec;
  if (!fs::is_directory(contentDir, ec)) {
    err << "build-courses: " << contentDir.string()
        << " is not a folder; give the content folder, such as: ridgerun build-courses content\n";
    return 2;
  }
  int written = 0, faulty = 0;
  for (const Made& m : MakeAll(contentDir)) {
    for (const CourseFault& f : m.faults) err << FormatCourseFault(m.shown, f) << "\n";
    if (!m.faults.empty()) {
      ++faulty;
      continue;
    }
    std::string problem;
    if (!WriteLevelFile(m.target, m.text, problem)) {
      err << "build-courses: " << problem << "\n";
      ++faulty;
      continue;
    }
    ++written;
  }
  out << "build-courses: " << written << " level" << (written == 1 ? "" : "s") << " written";
  if (faulty) out << ", " << faulty << " course" << (faulty == 1 ? "" : "s") << " with faults not written";
  out << "\n";
  return faulty ? 1 : 0;
}

// Writes no levels; returns the number of faults, 0 when everything matches.
int CheckCourseDescriptions(const fs::path& contentDir, std::ostream& err) {
  int faults = 0;
  for (const Made& m : MakeAll(contentDir)) {
    for (const CourseFault& f : m.faults) err << FormatCourseFault(m.shown, f) << "\n";
    faults += static_cast<int>(m.faults.size());
    if (!m.faults.empty() || m.target.empty()) continue;
    std::string problem;
    const std::optional<std::string> current = ReadSmallFile(m.target, kMaxLevelBytes, problem);
    // The comparison is byte for byte, so a level edited by hand, or a changed kit or template,
    // counts as out of date.
    if (!current || *current != m.text) {
      err << m.target.generic_string() << ": " << (current ? "is out of date with " : "is missing for ") << m.shown
          << ": run ridgerun build-courses\n";
      ++faults;
    }
  }
  // Every setting the game has a folder for has its kit, even one without course descriptions.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(contentDir / "settings", ec)) {
    if (!entry.is_directory()) continue;
    const std::string folder = entry.path().filename().string();
    bool found = false;
    for (const auto& kit : fs::directory_iterator(contentDir / "scenery", ec)) {
      std::string stem = kit.path().stem().string();
      for (char& c : stem) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Just the kit's stem is lowered: Desert.kit matches the folder "desert".
      if (kit.path().extension() == ".kit" && stem == folder) found = true;
    }
    if (!found) {
      err << (contentDir / "settings" / folder).generic_string()
          << ": the setting has no scenery kit; add scenery/<Setting>.kit (see docs/look.md)\n";
      ++faults;
    }
  }
  return faults;
}

}  // namespace game
