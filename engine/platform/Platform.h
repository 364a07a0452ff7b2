#pragma once
// The window, the OpenGL context and the event pump. Three modes:
//  - Window: a resizable, high-DPI aware SDL2 window with an OpenGL 3.3 core context, or an
//    OpenGL ES 3.0 one (PlatformOptions::gles; the default in mobile builds), paced to the display;
//  - Offscreen: the same GL context with no display at all (SDL's offscreen video driver on EGL),
//    for screenshots in CI and headless runs;
//  - Headless: no window and no GL; drawing is skipped, everything else runs.
// One Platform is open at a time; Platform::Current() is it. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Vector.h"
#include "engine/input/Input.h"
#include "engine/platform/PixelImage.h"

namespace engine {

enum class PlatformMode { Window, Offscreen, Headless };

/// Whether contexts are OpenGL ES unless asked otherwise: set by the RIDGERUN_GLES build option,
/// on for phone and tablet builds.
#if defined(RIDGERUN_DEFAULT_GLES) || defined(__ANDROID__) || defined(__IPHONEOS__)
inline constexpr bool kGlesByDefault = true;
#else
inline constexpr bool kGlesByDefault = false;
#endif

/// An event as a device would send it to the window system, for tests and tools that drive the
/// real event pump (Platform::PushDeviceEvent).
struct DeviceEvent {
  enum class Type : uint8_t {
    KeyDown,
    KeyUp,  ///< `key`
    MouseDown,
    MouseUp,
    MouseMove,  ///< left button; `position` in window points
    FingerDown,
    FingerMove,
    FingerUp,  ///< `finger`; `position` as fractions of the window, 0..1
    PadButtonDown,
    PadButtonUp,  ///< `padButton`
    PadAxis,      ///< `padAxis` at `axisValue` (-1..1; triggers 0..1)
    PadRemoved,   ///< a game controller was unplugged
    FocusLost,
    Quit,
    WillEnterBackground,  ///< the app's lifecycle, as phones send it
    DidEnterForeground,
    LowMemory,
    Terminating,
  };
  using PadButton = engine::PadButton;
  using PadAxis = engine::PadAxis;
  Type type = Type::KeyDown;
  Key key = Key::None;
  Vector2 position;
  long long finger = 0;
  PadButton padButton = PadButton::A;
  PadAxis padAxis = PadAxis::LeftX;
  float axisValue = 0.f;
};

struct PlatformOptions {
  PlatformMode mode = PlatformMode::Window;
  std::string title = "Ridgerun";
  int width = 1280;         ///< window (or offscreen surface) width, screen points
  int height = 720;         ///< window (or offscreen surface) height, screen points
  bool fullscreen = false;  ///< start in desktop fullscreen (Window mode)
  bool resizable = true;
  bool paceToDisplay = true;  ///< wait for the display's refresh in Present (Window mode)
  /// An OpenGL ES 3.0 context instead of OpenGL 3.3 core (Window and Offscreen modes).
  bool gles = kGlesByDefault;
  /// Alt+Return and F11 toggle fullscreen inside PumpEvents.
  bool fullscreenHotkeys = true;
};

class Platform {
public:
  Platform();
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  /// The open platform, or nullptr (no Open yet, closed, or destroyed).
  static Platform* Current();
  /// Why no window can be opened now, in one sentence that says what to do; empty when one can.
  /// On a Linux desktop this asks the display server named by DISPLAY (or WAYLAND_DISPLAY)
  /// whether it answers, so that a missing or dead display is told at once rather than played
  /// into an invisible window.
  static std::string WindowProblem();

  /// Opens the window and GL context (or nothing, headless). On failure returns false, sets
  /// `error` to one line naming what failed and what to try, and leaves the platform closed.
  [[nodiscard]] bool Open(const PlatformOptions& options, std::string& error);
  /// Closes the window and context; harmless when closed.
  void Close();
  bool IsOpen() const { return m_open; }
  PlatformMode Mode() const { return m_options.mode; }
  /// A GL context is current (Window and Offscreen modes).
  bool HasGraphics() const;
  /// "4.5 (Core Profile) Mesa 22.3.6 / llvmpipe ...", "OpenGL ES 3.2 Mesa 22.3.6 / llvmpipe ..."
  /// or "none".
  std::string GraphicsDescription() const;
  /// Changes every time a GL context is created; GPU objects made under an older value are gone.
  static uint64_t GraphicsGeneration();
  /// True when the context is OpenGL ES (shaders then use the ES header).
  bool IsGles() const { return m_gles; }

  /// Queues this frame's keyboard, mouse, touch, gamepad, lifecycle and quit events into `input`
  /// and sets its screen size to the drawable size. Call once per frame, before Scene::RunFrame.
  /// While the app is in the background (AppLifecycle) a window waits up to a tenth of a second
  /// for an event first, so that the loop idles instead of spinning.
  void PumpEvents(InputState& input);
  /// Puts a device event in the window system's queue; the next PumpEvents handles it like a
  /// real one. False when there is no window system (headless) or the queue refuses it.
  bool PushDeviceEvent(const DeviceEvent& event);
  /// Shows the frame: swaps buffers, then waits for the display's next refresh when pacing is on
  /// and the driver does not block on its own. Does nothing headless or in the background (a
  /// phone has taken the surface away). With `pace` false it never waits (a loading screen's
  /// frames: the next scene is ready as soon as the work is done, not a refresh later).
  void Present(bool pace = true);

  /// Size of the drawable in pixels (larger than the window on high-DPI screens); the surface
  /// size headless.
  Vector2 DrawableSize() const;
  /// Drawable pixels per window point (1 on ordinary screens, 2 on most high-DPI ones).
  float PixelScale() const;
  /// The display's refresh rate in hertz (60 when unknown).
  int RefreshRate() const { return m_refreshHz; }

  void SetFullscreen(bool on);
  void ToggleFullscreen() { SetFullscreen(!m_fullscreen); }
  bool IsFullscreen() const { return m_fullscreen; }

  /// Reads the back buffer of the frame just drawn (call before Present), top row first. Returns
  /// false when there is no GL context.
  bool ReadPixels(PixelImage& out) const;

private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
  PlatformOptions m_options;
  bool m_open = false;
  bool m_gles = false;
  bool m_fullscreen = false;
  int m_refreshHz = 60;
};

}  // namespace engine
