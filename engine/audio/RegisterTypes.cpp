// The component types of engine/audio/, added to the registry when a program starts (the module
// order is in docs/architecture.md). A new component of this folder: RIDGERUN_DEFINE_COMPONENT
// in its .cpp, its header below, and one line in RegisterTypes.
#include "engine/audio/AudioSource.h"
#include "engine/scene/Reflect.h"

namespace engine::audio {

void RegisterTypes(engine::TypeRegistry& types) { types.Add<AudioSource>(); }

}  // namespace engine::audio
