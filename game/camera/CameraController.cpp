/*
 * Slides a camera toward the nearest point of a path beside a moving target and turns it to look
 * just ahead of that target. LateUpdate does the following once a target is set, by ResetCamera or
 * from content; overview mode replaces it with a fixed pose. Awake publishes the component to its
 * scene and caches the transform that following and resets move.
 */
#include "game/camera/CameraController.h"

#include "engine/core/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

using engine::Quaternion;
using engine::Vector3;

namespace game {

RIDGERUN_DEFINE_COMPONENT(CameraController)

engine::Ref<CameraController> CameraController::Instance;

CameraController* CameraController::In(const engine::Scene* scene) {
  return engine::FindService<CameraController>(scene);
}

void CameraController::Reflect(engine::TypeBuilder<CameraController>& t) {
  t.Field("target", &CameraController::target);
  t.Field("isOverview", &CameraController::isOverview);
  t.Field("_CameraSpline", &CameraController::_CameraSpline);
}

void CameraController::Awake() {
  Instance = this;
  if (engine::Scene* scene = GetScene()) scene->Services().Publish<CameraController>(*this, *this);
  _Transform = &GetTransform();
}

// Falls with distance: 1 m away gives 4 per second, and from 2.5 m on it stays at 2.5.
float CameraController::ApproachRate(float distance) {
  return engine::Mathf::Clamp(kMaxRate - distance, kMinRate, kMaxRate);
}

void CameraController::ResetCamera(engine::Transform& t) {
  target = &t;
  // The cached transform is not set until Awake has run, so an earlier reset looks it up directly.
  engine::Transform& own = _Transform ? *_Transform : GetTransform();
  const Vector3 at = t.Position();
  const Vector3 position = at + kResetOffset;
  own.SetPositionAndRotation(position, Quaternion::LookRotation((at + kResetLookOffset) - position));
}

void CameraController::ShowOverview() {
  engine::Camera* main = engine::Camera::Main();
  // The main camera may sit on another object; without one, this object's transform takes the
  // pose.
  engine::Transform& moved = main ? main->GetTransform() : GetTransform();
  if (main) {
    main->SetOrthographic(true);
    main->orthographicSize = kOverviewSize;
    main->farClipPlane = kOverviewFarClip;
  }
  moved.SetPositionAndRotation(kOverviewPosition, Quaternion::Euler(kOverviewEuler));
}

void CameraController::LateUpdate() {
  engine::Transform* followed = target.Get();
  if (!followed || followed->GetGameObject().IsDestroying()) return;
  if (isOverview) {
    ShowOverview();
    return;
  }
  if (!_CameraSpline) {
    if (const engine::Scene* scene = GetScene()) _CameraSpline = engine::SplinePath::FindAny(*scene);
    // Following starts on the next frame at the earliest, even when a path was just found.
    return;
  }
  engine::Transform& own = _Transform ? *_Transform : GetTransform();
  const float dt = engine::Time::DeltaTime();

  const Vector3 p = followed->Position();
  const float u = _CameraSpline->ClosestParameter(p, kSearchIterations, 0.f, 1.f, kSearchStep);
  const Vector3 s = _CameraSpline->GetPoint(u);
  const Vector3 current = own.Position();
  const float move = dt * ApproachRate(Vector3::Distance(s, current));
  // A share of 1 or more lands on the path point itself, not a rounding error away from it.
  const Vector3 position = move >= 1.f ? s : current + (s - current) * move;

  // Aims from the new position, so the move has to be worked out first.
  const Quaternion desired = Quaternion::LookRotation((p + kFollowLookOffset) - position);
  // A 0.02 s frame closes 6% of the turn; from a third of a second on, the desired rotation is
  // taken outright.
  const float turn = dt * kTurnRate;
  const Quaternion rotation = turn >= 1.f ? desired : Quaternion::Slerp(own.Rotation(), desired, turn);
  own.SetPositionAndRotation(position, rotation);
}

}  // namespace game
