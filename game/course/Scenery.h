#pragma once
// The world around a course, built once when the level is made from its setting's kit (see
// game/courses/SceneryKit.h) and the level's ground line (the sibling object "Ground"): the
// ground's body (a lip along the front edge, soil and strata down its side), the terrain behind
// the course, the far silhouettes (or a sea) and the props the course builder placed. All of it
// is static and has no colliders: it is batched into one mesh with one submesh per palette
// colour, built along x, so that the renderer's culling of mesh runs draws only what is in view.
// The kit's weather (snow, dust, spray, leaves) drifts in a particle system kept over the camera;
// its ambient sound loops under play, and the wind rises and falls with the camera's speed.
// A level that several settings share names no kit: it takes the kit of the edition's setting
// and is dressed when it is made, as the course builder dresses a course.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Vector.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldTypes.h"
#include "game/courses/SceneryKit.h"

namespace engine {
class AudioSource;
class Mesh;
class Transform;
}  // namespace engine

namespace game {

/// One prop placed by the course builder.
struct SceneryProp {
  std::string prop;
  engine::Vector2 at;  ///< x along the course, z across it (behind the course: z > half the width)
  float scale = 1.f;
  float turn = 0.f;  ///< degrees about y
  static void ReflectStruct(engine::StructBuilder<SceneryProp>& b);
};

class Scenery : public engine::Behaviour {
  RIDGERUN_COMPONENT(Scenery, engine::Behaviour)

public:
  std::shared_ptr<SceneryKit> kit;
  float width = 8.f;  ///< the ground's extent across the course, metres
  std::vector<SceneryProp> props;

  static void Reflect(engine::TypeBuilder<Scenery>& t);

  /// The batched mesh (built when the component wakes), or nullptr before that or without a kit.
  const std::shared_ptr<engine::Mesh>& BuiltMesh() const { return m_mesh; }

protected:
  void Awake() override;
  /// Keeps the weather's emitter over the camera and sets the wind's level from its speed.
  void LateUpdate() override;

private:
  std::shared_ptr<engine::Mesh> m_mesh;
  engine::Transform* m_weather = nullptr;
  engine::AudioSource* m_wind = nullptr;
  engine::Vector3 m_lastEye;
  bool m_haveEye = false;
};

}  // namespace game
