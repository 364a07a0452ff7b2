/*
 * Builds the game scene a run starts in and describes the running game for the trace. Building
 * loads the scene for the chosen edition and, for the ride command, goes on to start a level
 * through the flow controller that the load returned. The trace part looks up the flow controller,
 * the vehicle and the renderer anew at each call, so it follows whatever exists at that frame and
 * writes null for what does not.
 */
#include "app/Ride.h"

#include "engine/content/ResourceStore.h"
#include "engine/core/NumberText.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "game/content/GameContent.h"
#include "game/flow/Edition.h"
#include "game/flow/FlowTrace.h"
#include "game/flow/GameStart.h"
#include "game/flow/MenuManager.h"
#include "game/vehicle/Motorcycle_Controller.h"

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

// The scalar part w comes last, after x, y and z; a reader of the trace must keep that order.
void AppendQuaternion(std::string& line, engine::Quaternion q) {
  line += '[';
  line += engine::FormatFloat(q.x);
  line += ',';
  line += engine::FormatFloat(q.y);
  line += ',';
  line += engine::FormatFloat(q.z);
  line += ',';
  line += engine::FormatFloat(q.w);
  line += ']';
}

}  // namespace

game::GameName RunEdition(const Options& options) {
  // An edition text that does not parse, as when --edition was not given, falls through to the
  // build's edition.
  if (const auto edition = game::ParseEdition(options.edition)) return *edition;
  return game::BuildEdition();
}

bool BuildGameScene(engine::Scene& scene, engine::ResourceStore& store, const Options& options, std::string& error) {
  game::MenuManager* flow = game::LoadGameScene(scene, store, RunEdition(options), error);
  if (!flow) return false;
  // Other commands stop here, with the scene as it was loaded and no level started.
  if (options.command != Command::Ride) return true;
  if (!options.rideCourse.empty()) {
    // The name is looked up before the ride starts, so a wrong one ends in `error` instead of a
    // half-started level. The flow gets the name before StartRide() is called.
    if (!game::FindCourse(store, options.rideCourse, error)) return false;
    flow->rideCourse = options.rideCourse;
  }
  game::StartRide(*flow, options.rideLevel);
  return true;
}

// Each member begins with its own comma, so `line` must already end in a member. A missing object
// still gets its key, with null, so that the lines keep the same members throughout a run.
void AppendRideTrace(engine::Scene& scene, std::string& line, game::GameName runEdition) {
  const game::MenuManager* flow = game::MenuManager::Instance.Get();
  // The controller's own edition wins over the argument once a controller exists.
  const game::GameName edition = flow ? flow->_GameName : runEdition;
  line += ",\"edition\":\"";
  line += game::EditionName(edition);
  line += '"';
  game::AppendFlowTrace(scene, line);
  line += ",\"vehicle\":";
  game::Motorcycle_Controller* vehicle = game::Motorcycle_Controller::Instance.Get();
  // Vehicle and body are checked in one go: a vehicle without a body is written as null too.
  engine::Rigidbody* body = vehicle ? vehicle->body.Get() : nullptr;
  if (!body) {
    line += "null";
  } else {
    line += "{\"position\":";
    AppendVector(line, body->Position());
    line += ",\"velocity\":";
    AppendVector(line, body->Velocity());
    line += ",\"kind\":\"";
    line += game::VehicleKindName(edition);
    line += "\"}";
  }
  // The rider's root body, which the camera should keep in view (thrown free after a crash).
  line += ",\"rider\":";
  // The rider is reached through the vehicle, so without a vehicle this is null as well.
  if (const engine::Rigidbody* rider = vehicle ? vehicle->rider.Get() : nullptr) {
    line += "{\"position\":";
    AppendVector(line, rider->Position());
    line += '}';
  } else {
    line += "null";
  }
  // The main camera's pose and vertical field of view, so that framing can be checked from outside.
  line += ",\"camera\":";
  const engine::Renderer* renderer = scene.GetSystem<engine::Renderer>();
  // Both the renderer and its main camera may be absent; either case ends in null.
  if (const engine::Camera* camera = renderer ? renderer->MainCamera() : nullptr) {
    const engine::Transform& t = camera->GetGameObject().GetTransform();
    line += "{\"position\":";
    AppendVector(line, t.Position());
    line += ",\"rotation\":";
    AppendQuaternion(line, t.Rotation());
    line += ",\"fov\":";
    line += engine::FormatFloat(camera->fieldOfView);
    line += '}';
  } else {
    line += "null";
  }
  // The ghost's object (the copy of the ghost template that its recorder moves), advancing or
  // paused.
  line += ",\"ghost\":";
  // The ghost is reached from the flow through its play button, and a gap at either step gives
  // null.
  const game::PlayButton* ghost = flow ? flow->_PlayButton.Get() : nullptr;
  if (const engine::GameObject* object = ghost ? ghost->Ghost() : nullptr) {
    line += "{\"position\":";
    AppendVector(line, object->GetTransform().Position());
    line += '}';
  } else {
    line += "null";
  }
}

}  // namespace ridgerun
