// Whether a headless frame costs what is on screen rather than what is on the course. One ride,
// the busiest setting's level 10 ridden by its stored solution, on these courses:
//   Level10   the shipped course
//   Level10x16  the same with 15 more copies of the whole level (ground, course objects,
//             checkpoints) end to end after it, and the camera path running on through all 16:
//             a course 16 times as long. The copies are separate objects rather than one longer
//             ground, because a longer ground mesh changes Bullet's contact order and with it the
//             ride; so the vehicle rides exactly alike on both.
//   Crates0   the level's description built by the course builder (as `build-courses` does)
//   Crates60  the same with 60 wooden crates resting on the ground beside the ridden line
// The ride is the same on all four (the figures say where the vehicle ended).
// Each course is ridden from the start to kMeasureEnd seconds; the cost per frame is the wall time
// of the frames from kMeasureStart (after the countdown) on, the best of kRepeats alternating rides.
// Figures: scale_frame_cost_ratio_16x (Scale16 against Scale1) and scale_crates_cost_ratio_60
// (Crates60 against Crates0), with the costs per frame behind them.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/content/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/ObjectStore.h"
#include "engine/scene/Scene.h"
#include "engine/spline/SplinePath.h"
#include "engine/store/Store.h"
#include "game/content/GameContent.h"
#include "game/courses/CourseBuilder.h"
#include "game/courses/CourseDescription.h"
#include "game/flow/GameStart.h"
#include "game/flow/MenuManager.h"
#include "game/vehicle/Motorcycle_Controller.h"
#include "support/Bench.h"

namespace {

namespace fs = std::filesystem;

const fs::path kContent = fs::path(RIDGERUN_SOURCE_DIR) / "content";
constexpr game::GameName kGame = game::GameName::BikeWorks;
constexpr const char* kSetting = "works";
const fs::path kDescription = kContent / "courses" / "Works" / "Level10.course";
const fs::path kSolution = kContent / "solutions" / "BikeWorks" / "Level10.txt";
constexpr double kFrame = 1.0 / 60.0;
constexpr double kMeasureStart = 8.0;  // s of unscaled time: after "Tap To Start" and the countdown
double kMeasureEnd = 48.0;
constexpr int kRepeats = 5;
constexpr int kCopies = 16;
constexpr int kCrates = 60;

// A wooden crate resting on the ground on the course's far side, clear of the ridden line.
constexpr const char* kCrateTemplate = R"({"template": {"name": "BenchCrate", "children": [{
  "name": "Box", "position": [0, 0.36, 2.6],
  "components": [
    {"type": "Rigidbody", "fields": {"mass": 4}},
    {"type": "BoxCollider", "fields": {"size": [0.7, 0.7, 0.7]}},
    {"type": "MeshRenderer", "fields": {"shape": "Box", "size": [0.7, 0.7, 0.7], "color": "#b07a40"}}
  ]}]}}
)";

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return bool(out);
}

// The pieces between the start and the finish, as [first, last).
bool Body(const game::CourseDescription& course, size_t& first, size_t& last) {
  first = last = 0;
  for (size_t i = 0; i < course.pieces.size(); ++i) {
    if (course.pieces[i].kind == game::PieceKind::Start) first = i + 1;
    if (course.pieces[i].kind == game::PieceKind::Finish) last = i;
  }
  return first > 0 && last > first;
}

game::CourseDescription Repeated(const game::CourseDescription& course, int copies, const std::string& name) {
  size_t first = 0, last = 0;
  Body(course, first, last);
  game::CourseDescription out = course;
  out.name = name;
  out.pieces.assign(course.pieces.begin(), course.pieces.begin() + static_cast<long>(first));
  for (int copy = 0; copy < copies; ++copy)
    for (size_t i = first; i < last; ++i) {
      game::CoursePiece p = course.pieces[i];
      const bool named = p.kind == game::PieceKind::CheckPoint || p.kind == game::PieceKind::Place;
      if (copy > 0 && named) {
        if (p.name.empty()) p.name = p.templateName;
        p.name += "_" + std::to_string(copy);
      }
      out.pieces.push_back(p);
    }
  out.pieces.insert(out.pieces.end(), course.pieces.begin() + static_cast<long>(last), course.pieces.end());
  return out;
}

game::CourseDescription WithCrates(const game::CourseDescription& course, int crates, const std::string& name) {
  size_t first = 0, last = 0;
  Body(course, first, last);
  game::CourseDescription out = course;
  out.name = name;
  out.pieces.assign(course.pieces.begin(), course.pieces.begin() + static_cast<long>(first));
  const size_t body = last - first;
  int placed = 0;
  for (size_t i = first; i < last; ++i) {
    // Spread evenly over the body's pieces, several to a piece when there are more crates than pieces.
    const int due = static_cast<int>(static_cast<long long>(i - first + 1) * crates / static_cast<long long>(body));
    for (int k = 0; placed < due; ++k, ++placed) {
      game::CoursePiece p;
      p.kind = game::PieceKind::Place;
      p.templateName = "BenchCrate";
      p.name = "BenchCrate" + std::to_string(placed + 1);
      p.dx = 1.2f * static_cast<float>(k);
      out.pieces.push_back(p);
    }
    out.pieces.push_back(course.pieces[i]);
  }
  out.pieces.insert(out.pieces.end(), course.pieces.begin() + static_cast<long>(last), course.pieces.end());
  return out;
}

struct Ride {
  bool ok = false;
  double frameUs = 0.0;  // wall time per measured frame
  float vehicleX = NAN;  // at the end, to show the rides were alike
  int sleeping = 0;      // bodies asleep at the end
  int sleepingAtStart = 0;
  int bodies = 0;
};

// Places `copies` - 1 more copies of the loaded level end to end after it (each moved on by
// `step`) and extends the level's camera path through them. False when the level is not loaded yet.
bool AddCopies(engine::Scene& scene, engine::ResourceStore& store, const std::string& course, int copies,
               engine::Vector3 step) {
  engine::SplinePath* path = engine::SplinePath::FindAny(scene);
  engine::Template* level = store.GetTemplate(course);
  if (!path || !level) return false;
  const std::vector<engine::Vector3> world = path->WorldPoints();
  std::vector<engine::Vector3> points;
  const engine::Transform& own = path->GetTransform();
  for (int k = 0; k < copies; ++k) {
    for (engine::Vector3 p : world) points.push_back(own.InverseTransformPoint(p + step * static_cast<float>(k)));
    if (k == 0) continue;
    engine::GameObject& copy =
        scene.Instantiate(level->Root(), step * static_cast<float>(k), engine::Quaternion::Identity());
    for (engine::SplinePath* other : copy.GetComponentsInChildren<engine::SplinePath>(true))
      other->GetGameObject().SetActive(false);
  }
  path->SetPoints(std::move(points));
  return true;
}

Ride RideOnce(const fs::path& folder, const std::string& course, const std::string& scriptText, int copies,
              engine::Vector3 step) {
  Ride ride;
  auto progress = engine::Store::OpenInMemory();
  engine::Scene scene;
  std::string error;
  std::unique_ptr<engine::ResourceStore> store = game::OpenContent(kContent, &scene, error, kSetting);
  if (!store) {
    std::fprintf(stderr, "bench_scale: %s\n", error.c_str());
    return ride;
  }
  std::vector<fs::path> paths = store->SearchPaths();
  paths.insert(paths.begin(), folder);
  store.reset();
  store = std::make_unique<engine::ResourceStore>(paths);
  game::MenuManager* flow = game::LoadGameScene(scene, *store, kGame, error);
  if (!flow || !game::FindCourse(*store, course, error)) {
    std::fprintf(stderr, "bench_scale: %s: %s\n", course.c_str(), error.c_str());
    return ride;
  }
  flow->rideCourse = course;
  game::StartRide(*flow, 1);
  auto feed = engine::InputScript::Parse(scriptText, error);
  if (!feed) {
    std::fprintf(stderr, "bench_scale: %s: %s\n", kSolution.c_str(), error.c_str());
    return ride;
  }
  using clock = std::chrono::steady_clock;
  clock::time_point started;
  int measured = 0;
  bool copied = copies <= 1;
  for (;;) {
    const double t = scene.GetClock().unscaledTime;
    if (!copied) copied = AddCopies(scene, *store, course, copies, step);
    if (t >= kMeasureEnd) break;
    if (measured == 0 && t >= kMeasureStart) {
      started = clock::now();
      for (const engine::Rigidbody* b : scene.FindObjectsOfType<engine::Rigidbody>())
        ride.sleepingAtStart += b->IsSleeping();
    }
    if (t >= kMeasureStart) ++measured;
    feed->Feed(scene.Input(), t);
    scene.RunFrame(kFrame);
  }
  const double wall = std::chrono::duration<double, std::micro>(clock::now() - started).count();
  ride.frameUs = wall / std::max(measured, 1);
  const game::Motorcycle_Controller* vehicle = game::Motorcycle_Controller::Instance.Get();
  if (vehicle && vehicle->body) ride.vehicleX = vehicle->body->Position().x;
  for (const engine::Rigidbody* b : scene.FindObjectsOfType<engine::Rigidbody>()) {
    ++ride.bodies;
    if (b->IsSleeping()) ++ride.sleeping;
  }
  ride.ok = measured > 0 && !std::isnan(ride.vehicleX);
  engine::Layers::Reset();
  return ride;
}

}  // namespace

namespace {

int RunBench(const std::vector<std::string>& /*args*/) {
  engine::Log::SetStderr(false);
  engine::AudioDevice::OpenSilent();

  std::vector<game::CourseFault> faults;
  const game::CourseDescription level = ReadCourseDescription(ReadText(kDescription), kDescription.string(), faults);
  size_t first = 0, last = 0;
  if (!faults.empty() || !Body(level, first, last)) {
    std::fprintf(stderr, "bench_scale: %s does not read as a course with a start and a finish\n", kDescription.c_str());
    return 1;
  }
  std::error_code ec;
  const fs::path folder = fs::temp_directory_path() / ("ridgerun-bench-scale-" + std::to_string(getpid()));
  fs::create_directories(folder, ec);
  struct Cleanup {
    fs::path folder;
    ~Cleanup() {
      if (std::getenv("RIDGERUN_BENCH_KEEP")) return;  // to look at the courses
      std::error_code e;
      fs::remove_all(folder, e);
    }
  } cleanup{folder};
  const std::vector<game::CourseDescription> built = {Repeated(level, 1, "Crates0"),
                                                      WithCrates(level, kCrates, "Crates60")};
  // One copy of the level after another: the ground's last point meets the next copy's first.
  const game::CourseLayout layout = game::LayOutCourse(level);
  const engine::Vector3 step{layout.profile.back().first - layout.profile.front().first,
                             layout.profile.back().second - layout.profile.front().second, 0.f};
  struct Course {
    std::string name, ridden;
    int copies;
  };
  const std::vector<Course> courses = {{"Level10", "Level10", 1},
                                       {"Level10x16", "Level10", kCopies},
                                       {"Crates0", "Crates0", 1},
                                       {"Crates60", "Crates60", 1}};
  bool written = WriteText(folder / "BenchCrate.json", kCrateTemplate);
  for (const game::CourseDescription& c : built)
    written = written && WriteText(folder / (c.name + ".json"),
                                   game::WriteCourseTemplate(c, game::LayOutCourse(c), "bench_scale"));
  if (!written) {
    std::fprintf(stderr, "bench_scale: cannot write the courses to %s\n", folder.c_str());
    return 1;
  }
  const std::string script = ReadText(kSolution);

  if (std::getenv("RIDGERUN_BENCH_KEEP")) std::printf("courses in %s\n", folder.c_str());
  std::vector<Ride> best(courses.size());
  // RIDGERUN_BENCH_ONLY=NAME rides only that course, many times (for a profiler).
  if (const char* only = std::getenv("RIDGERUN_BENCH_ONLY")) {
    kMeasureEnd = 100.0;
    for (const Course& c : courses)
      if (c.name == only)
        for (int r = 0; r < 4 * kRepeats; ++r) RideOnce(folder, c.ridden, script, c.copies, step);
    return 0;
  }
  for (int r = 0; r < kRepeats; ++r)
    for (size_t c = 0; c < courses.size(); ++c) {
      const Ride ride = RideOnce(folder, courses[c].ridden, script, courses[c].copies, step);
      if (!ride.ok) {
        std::fprintf(stderr, "bench_scale: the ride on %s did not run\n", courses[c].name.c_str());
        return 1;
      }
      if (!best[c].ok || ride.frameUs < best[c].frameUs) best[c] = ride;
    }
  for (size_t c = 0; c < courses.size(); ++c)
    std::printf(
        "figure scale_frame_cost_%s = %.1f us (vehicle at x %.1f m; of %d bodies %d asleep at the start, %d at the "
        "end)\n",
        courses[c].name.c_str(), best[c].frameUs, best[c].vehicleX, best[c].bodies, best[c].sleepingAtStart,
        best[c].sleeping);
  for (size_t c = 1; c < courses.size(); ++c)
    if (std::fabs(best[c].vehicleX - best[0].vehicleX) > 0.01f)
      std::printf("note: the ride on %s ended at x %.2f m, not %.2f m: the courses did not ride alike\n",
                  courses[c].name.c_str(), best[c].vehicleX, best[0].vehicleX);
  const double scale = best[1].frameUs / best[0].frameUs;
  const double crates = best[3].frameUs / best[2].frameUs;
  std::printf("figure scale_frame_cost_ratio_16x = %.2f\n", scale);
  std::printf("figure scale_crates_cost_ratio_60 = %.2f\n", crates);
  std::printf("ratio scale_frame_cost_ratio_16x = %.2f vs the 1.25 goal\n", scale / 1.25);
  std::printf("ratio scale_crates_cost_ratio_60 = %.2f vs the 1.5 goal\n", crates / 1.5);
  return 0;
}

}  // namespace

bench::Program bench::Define() { return {.run = RunBench}; }
