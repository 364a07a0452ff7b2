#pragma once
// `ridgerun --ride [COURSE]`: the game scene with a course and the edition's vehicle, ridden
// with the keyboard or the on-screen buttons while the time and distance read-outs run.

#include <string>

namespace engine {
class ResourceStore;
class Scene;
}  // namespace engine

namespace ridgerun {

/// Loads the game scene and builds the ride of `course` ("Level1" when empty) into `scene`.
/// Returns false with one line in `error` when the content does not load.
bool BuildRideScene(engine::Scene& scene, engine::ResourceStore& store, const std::string& course, std::string& error);

/// The trace members of a ride: the flow's screens and labels, then
/// ,"vehicle":{"position":[X,Y,Z],"velocity":[X,Y,Z]} for the body of the current vehicle, or null,
/// then ,"ghost":{"position":[X,Y,Z]} while a ghost rides (advancing or paused), else null.
void AppendRideTrace(engine::Scene& scene, std::string& line);

}  // namespace ridgerun
