/*
 * Connects a behaviour to its scene's routine scheduler, which runs and tracks the routines. Both
 * the unnamed and the registered-name starts end in the overload taking a name and a routine, so
 * its checks cover every start. Without a scene, stopping does nothing and IsRunning returns
 * false.
 */
#include "engine/scene/Behaviour.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RoutineScheduler.h"
#include "engine/scene/Scene.h"

namespace engine {

// Behaviour's own type stands for behaviours that declare no type of their own: they may
// override anything.
const TypeInfo& Behaviour::StaticType() {
  static const TypeInfo info = [] {
    TypeInfo t = detail::BuildTypeInfo<Behaviour>("Behaviour", &Component::StaticType());
    // Sets every callback bit, so no callback is ruled out for a type that reports this info.
    t.callbacks = ~0u;
    return t;
  }();
  return info;
}

Behaviour::~Behaviour() = default;

RoutineHandle Behaviour::StartRoutine(Routine routine) { return StartRoutine(std::string_view{}, std::move(routine)); }

RoutineHandle Behaviour::StartRoutine(std::string_view name, Routine routine) {
  Scene* scene = GetScene();
  // The scene test comes first because a template's components have none; the empty handle tells
  // the caller nothing was started.
  if (!scene || !GetGameObject().ActiveInHierarchy() || IsDestroying()) {
    Log::Warning("routine", "cannot start a routine on " + GetGameObject().Path() + ": the object is inactive");
    return {};
  }
  return scene->Routines().Start(*this, name, std::move(routine));
}

RoutineHandle Behaviour::StartRoutine(std::string_view name) {
  const RoutineInfo* info = GetType().FindRoutine(name);
  if (!info) {
    Log::Warning("routine", GetType().name + " has no routine named '" + std::string(name) + "'");
    return {};
  }
  // The registered function makes the routine for this instance, and the same name is passed on so
  // that StopRoutine(name) finds it.
  return StartRoutine(name, info->start(*this));
}

void Behaviour::StopAllRoutines() {
  if (Scene* scene = GetScene()) scene->Routines().StopAll(*this);
}

void Behaviour::StopRoutine(std::string_view name) {
  if (Scene* scene = GetScene()) scene->Routines().StopNamed(*this, name);
}

void Behaviour::StopRoutine(RoutineHandle handle) {
  if (Scene* scene = GetScene()) scene->Routines().Stop(handle);
}

bool Behaviour::IsRunning(RoutineHandle handle) const {
  const Scene* scene = GetScene();
  return scene && const_cast<Scene*>(scene)->Routines().IsRunning(handle);
}

}  // namespace engine
