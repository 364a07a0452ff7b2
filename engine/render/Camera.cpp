/*
 * Turns a camera's settings into view and projection matrices and converts between world points
 * and screen pixels. Settings are brought into range each time they are read, and the fields
 * themselves stay as they were set. Both conversions take their aspect from PixelRect and use the
 * same matrices, so a change to one must be mirrored in the other.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace engine {

void Camera::Reflect(TypeBuilder<Camera>& t) {
  t.Field("projection", &Camera::projection);
  t.Field("fieldOfView", &Camera::fieldOfView);
  t.Field("orthographicSize", &Camera::orthographicSize);
  t.Field("nearClipPlane", &Camera::nearClipPlane);
  t.Field("farClipPlane", &Camera::farClipPlane);
  t.Field("clear", &Camera::clear);
  t.Field("backgroundColor", &Camera::backgroundColor);
  t.Field("depth", &Camera::depth);
  t.Field("viewportPosition", &Camera::viewportPosition);
  t.Field("viewportSize", &Camera::viewportSize);
}

RIDGERUN_DEFINE_COMPONENT(Camera)

void Camera::Awake() { Renderer::Attach(*this); }
void Camera::OnDestroy() { Renderer::Detach(*this); }

Camera* Camera::Main() {
  Scene* s = Scene::Current();
  Renderer* r = s ? s->GetSystem<Renderer>() : nullptr;
  return r ? r->MainCamera() : nullptr;
}

float Camera::NearClip() const { return std::isfinite(nearClipPlane) ? std::max(nearClipPlane, 0.001f) : 0.3f; }

float Camera::FarClip() const {
  const float n = NearClip();
  // The factor gives a margin that grows with the near distance, and the constant one that holds
  // when it is tiny. Near 0.3 with far 0.1 gives 0.3103.
  return std::isfinite(farClipPlane) && farClipPlane > n * 1.001f ? farClipPlane : n * 1.001f + 0.01f;
}

Matrix4 Camera::ProjectionMatrix(float aspect) const {
  // Written as a negated comparison so that NaN is caught along with zero and negative values.
  if (!(aspect > 0.f) || !std::isfinite(aspect)) aspect = 1.f;
  if (Orthographic()) {
    const float h = std::isfinite(orthographicSize) && orthographicSize > 1e-4f ? orthographicSize : 1e-4f;
    return Matrix4::Orthographic(-h * aspect, h * aspect, -h, h, NearClip(), FarClip());
  }
  const float fov = std::isfinite(fieldOfView) ? Mathf::Clamp(fieldOfView, 0.01f, 179.f) : 60.f;
  return Matrix4::Perspective(fov, aspect, NearClip(), FarClip());
}

Matrix4 Camera::ViewMatrix() const {
  const Transform& t = GetTransform();
  return Matrix4::View(t.Position(), t.Rotation());
}

void Camera::PixelRect(Vector2 screen, float out[4]) const {
  const float x0 = Mathf::Clamp01(viewportPosition.x), y0 = Mathf::Clamp01(viewportPosition.y);
  const float x1 = Mathf::Clamp01(viewportPosition.x + viewportSize.x),
              y1 = Mathf::Clamp01(viewportPosition.y + viewportSize.y);
  // Edges are rounded first and sizes taken as their differences, so neighbouring views meet
  // without a gap or overlap. On a screen 101 pixels wide, two halves become 0 to 51 and 51 to
  // 101. The y axis flips here, from the viewport's lower-left origin to the top-left one.
  out[0] = std::round(x0 * screen.x);
  out[1] = std::round((1.f - y1) * screen.y);
  out[2] = std::round(x1 * screen.x) - out[0];
  out[3] = std::round((1.f - y0) * screen.y) - out[1];
}

Vector3 Camera::WorldToScreenPoint(Vector3 world, Vector2 screen) const {
  float rect[4];
  PixelRect(screen, rect);
  const float aspect = rect[3] > 0 ? rect[2] / rect[3] : 1.f;
  const Vector3 view = ViewMatrix().MultiplyPoint3x4(world);
  const Vector3 ndc = ProjectionMatrix(aspect).MultiplyPoint(view);
  return {rect[0] + (ndc.x * 0.5f + 0.5f) * rect[2], rect[1] + (0.5f - ndc.y * 0.5f) * rect[3], view.z};
}

void Camera::ScreenPointToRay(Vector2 pixel, Vector2 screen, Vector3& origin, Vector3& direction) const {
  float rect[4];
  PixelRect(screen, rect);
  const float aspect = rect[3] > 0 ? rect[2] / rect[3] : 1.f;
  // Undoes the mapping in WorldToScreenPoint: the left edge gives -1 and the right edge 1. An
  // empty rectangle falls back to the centre.
  const float nx = rect[2] > 0 ? (pixel.x - rect[0]) / rect[2] * 2.f - 1.f : 0.f;
  const float ny = rect[3] > 0 ? 1.f - (pixel.y - rect[1]) / rect[3] * 2.f : 0.f;
  const Matrix4 inv = (ProjectionMatrix(aspect) * ViewMatrix()).Inverse();
  // Clip depths -1 and 1 are the near and far planes, so the ray starts on the near plane, not at
  // the camera's position. This works for both projections.
  const Vector3 a = inv.MultiplyPoint({nx, ny, -1.f}), b = inv.MultiplyPoint({nx, ny, 1.f});
  origin = a;
  direction = (b - a).Normalized();
}

}  // namespace engine
