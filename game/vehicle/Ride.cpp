/*
 * Assembles a ride in a scene and answers questions about courses. BuildRide settles the course
 * and vehicle names, checks the course against the numbered list that CourseNames makes, and
 * fetches both templates before it instantiates anything. It then places the course, reads the
 * start point and camera path from it, and adds camera, vehicle and driver in that order. A course
 * that lacks one of those two objects is therefore reported after its own objects are already in
 * the scene.
 */
#include "game/vehicle/Ride.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/content/ContentError.h"
#include "engine/content/ResourceStore.h"
#include "engine/core/FileText.h"
#include "engine/render/Camera.h"
#include "engine/scene/ObjectStore.h"
#include "engine/spline/SplinePath.h"
#include "game/camera/CameraController.h"
#include "game/vehicle/Motorcycle_Controller.h"
#include "game/vehicle/RideDriver.h"
#include "game/vehicle/VehicleEvents.h"

namespace game {
namespace {

constexpr const char* kDefaultCourse = "Level1";
// The vehicle of the edition the flow controller starts with when content sets none (QuadCoast),
// for rides that have no flow controller.
constexpr const char* kDefaultVehicle = "Quad";

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Returns the controller on the existing main camera, or makes a tagged object with both
// components when the camera or its controller is missing.
CameraController& ChaseCamera(engine::Scene& scene) {
  if (engine::Camera* main = engine::Camera::Main())
    if (auto* chase = main->GetGameObject().GetComponent<CameraController>()) return *chase;
  engine::GameObject& o = scene.CreateObject("Main Camera");
  o.SetTag("MainCamera");
  o.AddComponent<engine::Camera>();
  return o.AddComponent<CameraController>();
}

}  // namespace

bool BuildRide(engine::Scene& scene, const std::string& course, std::string& error, const std::string& vehicle) {
  engine::ResourceStore* store = engine::ResourceStore::Current();
  if (!store) {
    error = "no content is loaded: open a resource store over the content folder before building a ride";
    return false;
  }
  const std::string courseName = course.empty() ? kDefaultCourse : course;
  std::string vehicleName = vehicle;
  if (vehicleName.empty()) {
    // An explicit name wins, then the listener's edition, then the default.
    const VehicleEvents* flow = VehicleEvents::Listener();
    vehicleName = flow ? flow->VehicleTemplate() : kDefaultVehicle;
  }

  // Only names of the form "Level" plus digits pass, so a vehicle template such as "Quad" is
  // refused as a course here.
  if (!FindCourse(*store, courseName, error)) return false;
  engine::Template* courseTemplate = store->GetTemplate(courseName);
  if (!courseTemplate) {
    error = "no course " + Quoted(courseName) + " in the content folders (or it has errors; run check-content)";
    return false;
  }
  // Fetched before the course is instantiated, so that an unknown vehicle name adds no objects to
  // the scene.
  engine::Template* vehicleTemplate = store->GetTemplate(vehicleName);
  if (!vehicleTemplate) {
    error = "no vehicle " + Quoted(vehicleName) + " in the content folders (or it has errors; run check-content)";
    return false;
  }

  engine::GameObject& level = scene.Instantiate(courseTemplate->Root(), {}, engine::Quaternion::Identity());
  engine::Transform* start = level.GetTransform().Find("StartPosition");
  if (!start) {
    error = "course " + Quoted(courseName) + " has no object named \"StartPosition\"; add one where the vehicle starts";
    return false;
  }
  engine::Transform* path = level.GetTransform().Find("CameraSpline");
  // A missing "CameraSpline" object and one without a SplinePath both end as a null spline and
  // give the same error.
  auto* spline = path ? path->GetGameObject().GetComponent<engine::SplinePath>() : nullptr;
  if (!spline) {
    error = "course " + Quoted(courseName) + " has no \"CameraSpline\" with a SplinePath for the chase camera";
    return false;
  }

  // The camera first, so that the vehicle's start sequence finds it.
  CameraController& chase = ChaseCamera(scene);
  chase._CameraSpline = spline;
  scene.Instantiate(vehicleTemplate->Root(), start->Position(), engine::Quaternion::Identity());

  auto& driver = scene.CreateObject("RideDriver").AddComponent<RideDriver>();
  // With a listener present the driver leaves the input flags alone, so they are not overwritten
  // each frame; it still releases the wheels.
  driver.mapKeys = !VehicleEvents::Listener();
  return true;
}

std::vector<std::string> CourseNames(const engine::ResourceStore& store) {
  std::vector<std::pair<long, std::string>> numbered;
  constexpr std::string_view kPrefix = "Level";
  for (const std::string& name : store.Names({".json"})) {
    if (name.size() <= kPrefix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0) continue;
    const std::string digits = name.substr(kPrefix.size());
    // Six digits at most keep std::stol within the range of long, so it cannot throw here.
    // "Level12" passes; "Level12a" and "Level1234567" are skipped.
    if (digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    numbered.emplace_back(std::stol(digits), name);
  }
  // Pairs compare by number first, so Level2 comes before Level10, which a sort by name would
  // reverse. Equal numbers fall back to the name: Level01 before Level1.
  std::sort(numbered.begin(), numbered.end());
  std::vector<std::string> names;
  for (auto& n : numbered) names.push_back(std::move(n.second));
  return names;
}

bool FindCourse(const engine::ResourceStore& store, const std::string& course, std::string& error) {
  const std::string name = course.empty() ? kDefaultCourse : course;
  const std::vector<std::string> courses = CourseNames(store);
  if (std::find(courses.begin(), courses.end(), name) != courses.end()) return true;
  error = "no course " + engine::Quoted(engine::ShortQuote(name)) +
          (courses.empty() ? std::string(" (the content folders hold no course)")
                           : engine::SuggestNames(name, courses, "courses"));
  return false;
}

float FinishX(const engine::Scene& scene) {
  const engine::GameObject* finish = scene.FindWithTag("Finish");
  // NaN makes every ordered comparison false, so a test such as x >= FinishX(scene) never succeeds
  // on a course without a finish; use std::isnan to tell that case apart.
  return finish ? finish->GetTransform().Position().x : std::numeric_limits<float>::quiet_NaN();
}

}  // namespace game
