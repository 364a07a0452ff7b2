#include "app/Ride.h"

#include "engine/content/ResourceStore.h"
#include "engine/core/NumberText.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"
#include "game/flow/FlowTrace.h"
#include "game/flow/MenuManager.h"
#include "game/vehicle/Motorcycle_Controller.h"
#include "game/vehicle/Ride.h"

namespace ridgerun {
namespace {

void AppendVector(std::string& line, engine::Vector3 v) {
  line += '[';
  line += engine::FormatFloat(v.x);
  line += ',';
  line += engine::FormatFloat(v.y);
  line += ',';
  line += engine::FormatFloat(v.z);
  line += ']';
}

}  // namespace

bool BuildRideScene(engine::Scene& scene, engine::ResourceStore& store, const std::string& course, std::string& error) {
  if (!store.LoadScene("Game", scene)) {
    error = "the game scene does not load (run ridgerun check-content to see why)";
    return false;
  }
  if (!game::BuildRide(scene, course.empty() ? "Level1" : course, error)) return false;
  if (game::MenuManager* flow = game::MenuManager::Instance.Get()) {
    engine::GameObject* finish = scene.FindWithTag("Finish");
    engine::Transform* player = nullptr;
    if (game::Motorcycle_Controller* vehicle = game::Motorcycle_Controller::Instance.Get())
      if (engine::Rigidbody* body = vehicle->body.Get()) player = &body->GetTransform();
    // A numbered course ("Level4") is that level of the flow: finishing it stores its best time
    // and a restart reloads it.
    const std::string name = course.empty() ? "Level1" : course;
    if (name.rfind("Level", 0) == 0)
      if (const auto number = engine::ParseInt(name.substr(5)); number && *number >= 1 && *number <= 10)
        flow->_LevelNumber = static_cast<int>(*number);
    flow->BeginPlay(finish ? &finish->GetTransform() : nullptr, player);
  }
  return true;
}

void AppendRideTrace(engine::Scene& scene, std::string& line) {
  game::AppendFlowTrace(scene, line);
  line += ",\"vehicle\":";
  game::Motorcycle_Controller* vehicle = game::Motorcycle_Controller::Instance.Get();
  engine::Rigidbody* body = vehicle ? vehicle->body.Get() : nullptr;
  if (!body) {
    line += "null";
    return;
  }
  line += "{\"position\":";
  AppendVector(line, body->Position());
  line += ",\"velocity\":";
  AppendVector(line, body->Velocity());
  line += '}';
}

}  // namespace ridgerun
