#pragma once
// A camera draws the scene from its object's position, looking along the object's +z. Cameras
// draw in order of `depth` (lowest first) into their part of the screen. The main camera is the
// active one whose object is tagged "MainCamera", else the first active camera.

#include "engine/core/Color.h"
#include "engine/core/Vector.h"
#include "engine/render/Matrix4.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldTypes.h"

namespace engine {

enum class Projection { Perspective, Orthographic };
enum class CameraClear {
  Sky,         ///< the scene's sky material (a solid background colour without one)
  SolidColor,  ///< `backgroundColor`
  DepthOnly,   ///< keeps what earlier cameras drew
};

}  // namespace engine

RIDGERUN_ENUM_NAMES(engine::Projection, {"Perspective", engine::Projection::Perspective},
                    {"Orthographic", engine::Projection::Orthographic})
RIDGERUN_ENUM_NAMES(engine::CameraClear, {"Sky", engine::CameraClear::Sky},
                    {"SolidColor", engine::CameraClear::SolidColor}, {"DepthOnly", engine::CameraClear::DepthOnly})

namespace engine {

class Camera : public Component {
  RIDGERUN_COMPONENT(Camera, Component)

public:
  Projection projection = Projection::Perspective;
  float fieldOfView = 60.f;      ///< vertical, degrees, (0, 180) (perspective)
  float orthographicSize = 5.f;  ///< half the view height in metres (orthographic)
  float nearClipPlane = 0.3f;    ///< metres, > 0
  float farClipPlane = 1000.f;   ///< metres, > near
  CameraClear clear = CameraClear::Sky;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1.f};
  float depth = 0.f;                   ///< drawing order among cameras
  Vector2 viewportPosition{0.f, 0.f};  ///< lower-left corner, fraction of the screen
  Vector2 viewportSize{1.f, 1.f};      ///< fraction of the screen

  static void Reflect(TypeBuilder<Camera>& t);

  /// The main camera of the current scene, or nullptr.
  static Camera* Main();

  bool Orthographic() const { return projection == Projection::Orthographic; }
  void SetOrthographic(bool on) { projection = on ? Projection::Orthographic : Projection::Perspective; }

  /// Clip distances, field of view and size kept in range (a far plane at or before the near one
  /// is moved just past it).
  float NearClip() const;
  float FarClip() const;
  Matrix4 ProjectionMatrix(float aspect) const;
  Matrix4 ViewMatrix() const;
  /// Pixels of the screen this camera covers: x, y from the top-left, width, height.
  void PixelRect(Vector2 screenSize, float out[4]) const;
  /// World point to screen pixels (origin top-left, y down); z is the distance in front of the
  /// camera (negative behind it).
  Vector3 WorldToScreenPoint(Vector3 world, Vector2 screenSize) const;
  /// The world-space ray through a screen pixel (origin top-left): origin and unit direction.
  void ScreenPointToRay(Vector2 pixel, Vector2 screenSize, Vector3& origin, Vector3& direction) const;

protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace engine
