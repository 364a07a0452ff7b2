#pragma once
// A ride without the game's menus: a course, the edition's vehicle at its start, the chase
// camera on the course's camera path, and a stand-in for the countdown that releases the
// wheels (RideDriver). The headless ride command and the ride tests and benchmark build on it.

#include <string>
#include <vector>

#include "engine/scene/Scene.h"

namespace engine {
class ResourceStore;
}

namespace game {

/// Builds a ride into `scene` from the current resource store (engine::ResourceStore::Current):
/// the course template `course` ("Level1" when empty) at the origin, the vehicle template
/// `vehicle` (when empty: the edition's, from the vehicle events' listener (the flow
/// controller) if there is one, else the default edition's) at the course's "StartPosition", a main camera with the
/// chase camera when the scene has none, and a RideDriver. Returns false with one line in `error` naming what is
/// missing (no store, no such course or vehicle, no "StartPosition", no "CameraSpline"); the
/// scene may then hold the parts made before the fault.
bool BuildRide(engine::Scene& scene, const std::string& course, std::string& error, const std::string& vehicle = "");

/// The courses the resource store offers: the templates named "Level" and a number, in the
/// order of their numbers.
std::vector<std::string> CourseNames(const engine::ResourceStore& store);

/// True when `course` ("Level1" when empty) is one of CourseNames; otherwise false with `error`
/// set to one line naming the course, the nearest course names and the courses there are.
bool FindCourse(const engine::ResourceStore& store, const std::string& course, std::string& error);

/// The x of the course's object tagged "Finish", or nullopt-like NaN when there is none.
float FinishX(const engine::Scene& scene);

}  // namespace game
