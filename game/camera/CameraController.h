#pragma once
// The chase camera. It rides the level's camera path beside the course instead of hanging behind
// the vehicle: every frame, after all per-frame updates, it slides toward the path point nearest
// to its target (the vehicle's chassis) and turns, damped, to look 2 m ahead of the target along
// +x. ResetCamera snaps it beside a new target; clearing `target` makes it hold its pose.
//
// Content fields: target, isOverview, _CameraSpline.

#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Transform.h"
#include "engine/spline/SplinePath.h"

namespace game {

class CameraController : public engine::Behaviour {
  RIDGERUN_COMPONENT(CameraController, engine::Behaviour)

public:
  /// Offset of the camera from the target right after ResetCamera, metres (ahead, up, toward -z).
  static constexpr engine::Vector3 kResetOffset{1.f, 2.f, -8.f};
  /// Point looked at by ResetCamera, relative to the target.
  static constexpr engine::Vector3 kResetLookOffset{1.f, 0.f, 0.f};
  /// Point looked at while following, relative to the target.
  static constexpr engine::Vector3 kFollowLookOffset{2.f, 0.f, 0.f};
  /// Approach rate toward the path point, per second: kMaxRate - distance, kept in
  /// [kMinRate, kMaxRate].
  static constexpr float kMaxRate = 5.f;
  static constexpr float kMinRate = 2.5f;
  /// Turn rate toward the desired rotation, per second.
  static constexpr float kTurnRate = 3.f;
  /// The closest-point search on the camera path.
  static constexpr int kSearchIterations = 5;
  static constexpr float kSearchStep = 0.01f;
  /// The fixed wide shot of overview mode.
  static constexpr float kOverviewSize = 40.f;
  static constexpr float kOverviewFarClip = 500.f;
  static constexpr engine::Vector3 kOverviewPosition{-164.f, 48.4f, -16.2f};
  static constexpr engine::Vector3 kOverviewEuler{15.f, 77.f, 8.f};

  /// The live chase camera: the most recently created one; absent once it is destroyed.
  static engine::Ref<CameraController> Instance;
  /// The chase camera of `scene`, or nullptr (each scene has its own).
  static CameraController* In(const engine::Scene* scene);

  /// The transform followed (the vehicle's chassis); none makes the camera hold still.
  engine::Ref<engine::Transform> target;
  /// Fixed wide shot instead of following (applied only while a target exists).
  bool isOverview = false;
  /// The camera path of the current level; the first following frame adopts any path in the
  /// scene when none is set.
  engine::Ref<engine::SplinePath> _CameraSpline;

  CameraController() = default;

  /// Makes `t` the target and snaps the camera beside it at once: position t + (1, 2, -8),
  /// looking at t + (1, 0, 0).
  void ResetCamera(engine::Transform& t);

  /// Approach rate toward the path point for a camera `distance` metres from it, per second.
  static float ApproachRate(float distance);

  static void Reflect(engine::TypeBuilder<CameraController>& t);

protected:
  void Awake() override;
  void LateUpdate() override;

private:
  void ShowOverview();

  engine::Ref<engine::Transform> _Transform;
};

}  // namespace game
