/*
 * Opens a window, a hidden offscreen surface or nothing at all through SDL, makes a GL context for
 * it, and turns SDL's events into the engine's InputEvents. Open closes what was there, then
 * builds video, window and context in that order; Close takes them down in reverse. In a frame,
 * PumpEvents fills the input, ReadPixels may copy the back buffer after drawing, and Present swaps
 * and paces. PushDeviceEvent feeds SDL's queue, so its events pass through the same translation as
 * real ones. The current platform and the context count are shared by the whole process.
 */
#include "engine/platform/Platform.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <thread>

#include <SDL.h>
#include <epoxy/gl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "engine/core/AppLifecycle.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

#ifdef __EMSCRIPTEN__
// engine/platform/web/library_ridgerun.js: gives the browser control until its next display
// frame (paced) or until it has run its queued events, then comes back here.
extern "C" void ridgerun_wait_frame(int paced);
#endif

namespace engine {
namespace {

// Goes up by one whenever Open succeeds in making a context and does not go down in Close. Code
// that holds GL objects can compare a remembered value with this one to learn that its objects
// belong to an earlier context. A headless Open leaves it alone.
uint64_t& Generation() {
  static uint64_t generation = 0;
  return generation;
}

// Returns a reference to the pointer, so Open and Close assign through the call. The platform
// opened last is the current one.
Platform*& CurrentPlatform() {
  static Platform* current = nullptr;
  return current;
}

// The three ranges rely on Key listing A to Z, Digit1 to Digit9 and F1 to F12 without gaps in
// SDL's order: SDL_SCANCODE_C is 2 past A, so it gives Key::A + 2. Scancodes name positions on the
// keyboard, so the user's layout plays no part. Anything unmapped gives Key::None, which
// PumpEvents drops.
Key KeyFromScancode(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return static_cast<Key>(int(Key::A) + (s - SDL_SCANCODE_A));
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return static_cast<Key>(int(Key::Digit1) + (s - SDL_SCANCODE_1));
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return static_cast<Key>(int(Key::F1) + (s - SDL_SCANCODE_F1));
  switch (s) {
    // SDL numbers 0 after 9, so it cannot be part of the digit range above.
    case SDL_SCANCODE_0:
      return Key::Digit0;
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return Key::Return;
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK:
      return Key::Escape;  // the phone's back button pauses like Escape
    case SDL_SCANCODE_BACKSPACE:
      return Key::Backspace;
    case SDL_SCANCODE_TAB:
      return Key::Tab;
    case SDL_SCANCODE_LSHIFT:
      return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
      return Key::RightShift;
    case SDL_SCANCODE_LCTRL:
      return Key::LeftControl;
    case SDL_SCANCODE_RCTRL:
      return Key::RightControl;
    case SDL_SCANCODE_LALT:
      return Key::LeftAlt;
    case SDL_SCANCODE_RALT:
      return Key::RightAlt;
    default:
      return Key::None;
  }
}

// The current context's version and renderer: "OpenGL ES 3.2 Mesa 22.3.6 / llvmpipe (...)".
std::string ContextDescription() {
  const auto text = [](GLenum e) {
    // glGetString returns null when it fails, and a std::string must not be built from null.
    const GLubyte* s = glGetString(e);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return text(GL_VERSION) + " / " + text(GL_RENDERER);
}

// Inverts KeyFromScancode by trying the scancodes in rising order, so the lowest match wins where
// several share a key: Return gives the main Return key rather than the keypad's Enter. Key::None
// gives SDL_SCANCODE_UNKNOWN.
SDL_Scancode ScancodeFromKey(Key k) {
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s)
    if (KeyFromScancode(SDL_Scancode(s)) == k) return SDL_Scancode(s);
  return SDL_SCANCODE_UNKNOWN;
}

// SDL's game-controller buttons and axes and the engine's, in the engine's order.
constexpr SDL_GameControllerButton kPadButtons[] = {SDL_CONTROLLER_BUTTON_A,
                                                    SDL_CONTROLLER_BUTTON_B,
                                                    SDL_CONTROLLER_BUTTON_X,
                                                    SDL_CONTROLLER_BUTTON_Y,
                                                    SDL_CONTROLLER_BUTTON_BACK,
                                                    SDL_CONTROLLER_BUTTON_START,
                                                    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                                    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                                                    SDL_CONTROLLER_BUTTON_DPAD_UP,
                                                    SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                                                    SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                                                    SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
// A table's index is the engine's enum value, in both directions: FromSdl searches for it and
// PushDeviceEvent indexes with it. The assert catches a new PadButton without a row, but not rows
// in the wrong order, so keep the two lists in step.
static_assert(std::size(kPadButtons) == size_t(PadButton::Count));
constexpr SDL_GameControllerAxis kPadAxes[] = {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
                                               SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT};
static_assert(std::size(kPadAxes) == size_t(PadAxis::Count));

// The position of the match is the result: SDL_CONTROLLER_BUTTON_X stands at index 2 and becomes
// PadButton(2). Inputs that are not in the table, such as the right stick's axes, give nullopt and
// are ignored by the caller.
template <typename E, typename S, size_t N>
std::optional<E> FromSdl(const S (&table)[N], int value) {
  for (size_t i = 0; i < N; ++i)
    if (int(table[i]) == value) return E(i);
  return std::nullopt;
}

#if defined(__linux__) && !defined(__ANDROID__)
// Android defines __linux__ as well, hence the second test. As a constant instead of an #if around
// each use, it keeps the display checks compiled on every platform.
constexpr bool kDesktopLinux = true;
#else
constexpr bool kDesktopLinux = false;
#endif

// An unset variable and an empty one both come back as "", so callers need one test for the two.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A window needs a display server. On a Linux desktop SDL would otherwise fall back, when the
// display named does not answer, to a driver that draws nowhere; so only the drivers of the
// display named are tried (unless SDL_VIDEODRIVER chooses). Returns the problem, or "".
std::string ChooseWindowDriver() {
  if (!kDesktopLinux || !Env("SDL_VIDEODRIVER").empty()) return "";
  const bool x11 = !Env("DISPLAY").empty(), wayland = !Env("WAYLAND_DISPLAY").empty();
  if (!x11 && !wayland)
    return "no display to open a window on (DISPLAY is not set): run ridgerun on a desktop, under xvfb-run, or "
           "with --headless";
  // With both displays named, SDL tries Wayland first and X11 if that fails. The hint has to be
  // set before SDL's video starts, and it stays until it is reset.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland && x11 ? "wayland,x11" : wayland ? "wayland" : "x11");
  return "";
}

// What to tell when the display named did not answer.
std::string DisplayNotAnswering(const char* sdlError) {
  const std::string x11 = Env("DISPLAY"), wayland = Env("WAYLAND_DISPLAY");
  // With both variables set the message names both, as in "WAYLAND_DISPLAY=wayland-0 or
  // DISPLAY=:0", because both were tried.
  const std::string named =
      !wayland.empty() ? "WAYLAND_DISPLAY=" + wayland + (x11.empty() ? "" : " or DISPLAY=" + x11) : "DISPLAY=" + x11;
  return "cannot open the display " + named + " (" + sdlError +
         "): start ridgerun on a running desktop, under xvfb-run, or with --headless";
}

// Whether a Unix socket at `path` (a leading '@': the abstract namespace) takes a connection.
bool UnixSocketAnswers(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path that fills sun_path completely is refused too, so that a zero byte is left to end it.
  if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  if (path[0] == '@') address.sun_path[0] = '\0';
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // In the abstract namespace every byte within the length is part of the name, trailing zeros
  // included, so the length must cover exactly the path's bytes. "@/tmp/.X11-unix/X0" counts 18
  // bytes, with the '@' replaced by a zero byte.
  const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + path.size());
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  ::close(fd);
  return ok;
}

// An X display ("[host]:N[.screen]"): its local socket, or TCP port 6000 + N on a named host.
bool X11Answers(const std::string& display) {
  // Searching from the right keeps colons inside a host name, as in an IPv6 address, out of the
  // number.
  const size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  // For ":1.0" the colon is at 0 and the dot at 2, which leaves one character, "1". Without a dot
  // find gives npos, the count becomes huge, and substr stops at the end of the string.
  const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
  // Digits only, and at most five of them, so that std::stoi below can neither throw nor overflow.
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 5) return false;
  if (host.empty() || host == "unix") {
    const std::string socket = "/tmp/.X11-unix/X" + number;
    // An X server may listen on the abstract name, on the file, or on both, so either answer will
    // do.
    return UnixSocketAnswers("@" + socket) || UnixSocketAnswers(socket);
  }
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(6000 + std::stoi(number)).c_str(), &hints, &found) != 0) return false;
  bool ok = false;
  // A host can resolve to several addresses, IPv6 and IPv4 for instance; they are tried in turn
  // until one takes the connection. "box:10" is tried on port 6010.
  for (addrinfo* a = found; a && !ok; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    ok = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
    ::close(fd);
  }
  ::freeaddrinfo(found);
  return ok;
}

// A Wayland display: WAYLAND_DISPLAY, a socket name in XDG_RUNTIME_DIR or a path.
bool WaylandAnswers() {
  const std::string name = Env("WAYLAND_DISPLAY");
  // front() needs a non-empty name, so call this only with WAYLAND_DISPLAY set, as WindowProblem
  // does.
  if (name.front() == '/') return UnixSocketAnswers(name);
  const std::string folder = Env("XDG_RUNTIME_DIR");
  return !folder.empty() && UnixSocketAnswers(folder + "/" + name);
}

// A video driver that shows nothing on a screen.
bool DrawsNowhere(const char* driver) {
  // SDL gives a null driver name when no video driver is running, which counts as drawing nowhere.
  const std::string d = driver ? driver : "";
  return d.empty() || d == "offscreen" || d == "dummy" || d == "evdev";
}

#ifdef __EMSCRIPTEN__
// Browsers report game pads through the Gamepad API, nearly all in its "standard" layout, which
// SDL has no mapping for. A pad SDL does not know gets that layout; SDL then reports it as a
// game controller (SDL_CONTROLLERDEVICEADDED) like any other.
void MapStandardGamepad(int deviceIndex) {
  // Known pads keep SDL's own mapping. A new mapping is tied to the GUID, so it covers every pad
  // that reports the same one.
  if (SDL_IsGameController(deviceIndex)) return;
  char guid[64];
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(deviceIndex), guid, sizeof guid);
  const std::string mapping = std::string(guid) +
                              ",Standard gamepad,a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,rightshoulder:b5,"
                              "lefttrigger:b6,righttrigger:b7,back:b8,start:b9,leftstick:b10,rightstick:b11,"
                              "dpup:b12,dpdown:b13,dpleft:b14,dpright:b15,guide:b16,leftx:a0,lefty:a1,"
                              "rightx:a2,righty:a3,";
  if (SDL_GameControllerAddMapping(mapping.c_str()) < 0)
    Log::Warning("platform", std::string("cannot map the game pad: ") + SDL_GetError());
}
#endif

}  // namespace

std::string Platform::WindowProblem() {
  if (!kDesktopLinux) return "";
  std::string problem = ChooseWindowDriver();
  // ChooseWindowDriver is called here for its check alone. The hint it may have set is cleared
  // again, so that asking the question does not decide which driver a later Open uses.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "");
  // A driver chosen through SDL_VIDEODRIVER may not need either display server, so nothing is
  // probed in that case.
  if (!problem.empty() || !Env("SDL_VIDEODRIVER").empty()) return problem;
  // Knocks on the display server's socket, without starting SDL's video (which a failed start
  // would leave half made): a server that is there takes the connection.
  if (!Env("WAYLAND_DISPLAY").empty() && WaylandAnswers()) return "";
  if (!Env("DISPLAY").empty() && X11Answers(Env("DISPLAY"))) return "";
  return DisplayNotAnswering("nothing answers there");
}

struct Platform::Impl {
  // True once SDL's video has started. Close shuts SDL down only if it is set, and without it, as
  // in headless mode, PumpEvents and PushDeviceEvent have no queue to work with.
  bool sdlVideo = false;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  // Maps SDL's finger ids to small numbers of our own while the finger is down. nextFinger only
  // counts up, across Close as well, so a new touch does not get the number of an old one; it
  // starts at 1 because events without a finger carry 0.
  std::map<SDL_FingerID, int> fingers;
  int nextFinger = 1;
  // Keyed by instance id, because that is what SDL's removal event carries. The controllers are
  // open handles that must be closed.
  std::map<SDL_JoystickID, SDL_GameController*> pads;
  std::chrono::steady_clock::time_point nextPresent{};
  // What DrawableSize reports while there is no window: the size given to Open, or this default
  // before the first Open.
  Vector2 surfaceSize{1280.f, 720.f};

  // Up events for keys and fingers held right now may never arrive once the app loses focus, so
  // they are let go here. A forgotten finger's later motion and up are dropped by PumpEvents until
  // it touches down again.
  void ReleaseEverything(InputState& input) {
    fingers.clear();
    input.ReleaseAll();
  }
};

Platform::Platform() : m_impl(std::make_unique<Impl>()) {}

Platform::~Platform() { Close(); }

Platform* Platform::Current() { return CurrentPlatform(); }
uint64_t Platform::GraphicsGeneration() { return Generation(); }

bool Platform::Open(const PlatformOptions& options, std::string& error) {
  // Comes before the checks, so a failed Open leaves the platform closed instead of keeping the
  // earlier window.
  Close();
  if (options.width <= 0 || options.height <= 0) {
    error = "window size " + std::to_string(options.width) + "x" + std::to_string(options.height) +
            " is not valid; give a width and height of at least 1 pixel";
    return false;
  }
  m_options = options;
  m_impl->surfaceSize = {float(options.width), float(options.height)};
  if (options.mode == PlatformMode::Headless) {
    m_open = true;
    CurrentPlatform() = this;
    return true;
  }

  if (options.mode == PlatformMode::Offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (options.mode == PlatformMode::Window) {
    error = ChooseWindowDriver();
    if (!error.empty()) return false;
  }
  // The first finger drives the primary pointer (SDL synthesises mouse events from it); the mouse
  // must not in turn pretend to be a finger.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  // Android: keep the main loop running when the app is paused, so that the frame that sees the
  // background event pauses the game and saves the store; the loop then idles in PumpEvents.
  SDL_SetHint(SDL_HINT_ANDROID_BLOCK_ON_PAUSE, "0");
  // Phones and tablets: the game is laid out for landscape only, either way up.
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
  // Controllers are started for a window only; an offscreen run does not open real pads, but can
  // still be sent pad events by PushDeviceEvent.
  const Uint32 subsystems = SDL_INIT_VIDEO | (options.mode == PlatformMode::Window ? SDL_INIT_GAMECONTROLLER : 0);
  if (SDL_InitSubSystem(subsystems) != 0) {
    error = options.mode == PlatformMode::Window && kDesktopLinux && Env("SDL_VIDEODRIVER").empty()
                ? DisplayNotAnswering(SDL_GetError())
                : std::string("cannot start the video system: ") + SDL_GetError() +
                      (options.mode == PlatformMode::Window
                           ? " (no display? run with a display, under xvfb-run, or headless)"
                           : " (the offscreen driver needs EGL: install libegl-mesa0)");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "");
    return false;
  }
  m_impl->sdlVideo = true;
  // A successful start does not prove that there is a screen, since SDL may have settled on a
  // driver that shows nothing.
  if (options.mode == PlatformMode::Window && kDesktopLinux && DrawsNowhere(SDL_GetCurrentVideoDriver())) {
    error = DisplayNotAnswering("no window system answers");
    Close();
    return false;
  }

  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both.
  if (options.gles) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.mode == PlatformMode::Offscreen) {
    flags |= SDL_WINDOW_HIDDEN;
  } else {
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  m_impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    options.width, options.height, flags);
  if (!m_impl->window) {
    error = std::string("cannot create the window: ") + SDL_GetError();
    Close();
    return false;
  }
  m_impl->context = SDL_GL_CreateContext(m_impl->window);
  const char* wanted = options.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
  if (!m_impl->context) {
    error = std::string("cannot create an ") + wanted + " context: " + SDL_GetError() +
            (options.gles ? " (install libgles2 and libegl-mesa0, or run without --gles)"
                          : " (the graphics driver is too old; Mesa's llvmpipe works: install libgl1-mesa-dri)");
    Close();
    return false;
  }
  SDL_GL_MakeCurrent(m_impl->window, m_impl->context);
  // epoxy asks the current context what it is, so this must follow SDL_GL_MakeCurrent. A driver
  // may hand out the other kind of GL than was asked for, and that is treated as a failure.
  m_gles = !epoxy_is_desktop_gl();
  if (m_gles != options.gles) {
    error = std::string("asked for an ") + wanted + " context but the driver gave " + ContextDescription();
    Close();
    return false;
  }
  Log::Write(LogLevel::Info, std::string("[platform] ") + wanted + " context: " + ContextDescription());
  // Counted after the last step that can fail, so a failed Open does not look like a new context.
  ++Generation();
  m_fullscreen = options.fullscreen && options.mode == PlatformMode::Window;
  // Some drivers refuse a swap interval (llvmpipe under X); Present then paces by the clock.
  if (SDL_GL_SetSwapInterval(options.paceToDisplay ? 1 : 0) != 0 && options.paceToDisplay)
    Log::Write(LogLevel::Info, "[platform] the driver does not sync to the display; pacing frames by the clock");
  SDL_DisplayMode mode;
  // SDL reports a rate of 0 when it does not know it; the previous m_refreshHz is kept then, as
  // Present divides by it.
  if (SDL_GetWindowDisplayMode(m_impl->window, &mode) == 0 && mode.refresh_rate > 0) m_refreshHz = mode.refresh_rate;
  m_impl->nextPresent = std::chrono::steady_clock::now();
  m_open = true;
  CurrentPlatform() = this;
  return true;
}

// The context goes before its window, and both before SDL's video, which they depend on. Handles
// are nulled as they are released, so calling this again, or after an Open that stopped halfway,
// releases nothing twice.
void Platform::Close() {
  for (auto& [id, pad] : m_impl->pads) SDL_GameControllerClose(pad);
  m_impl->pads.clear();
  if (m_impl->context) SDL_GL_DeleteContext(m_impl->context);
  m_impl->context = nullptr;
  if (m_impl->window) SDL_DestroyWindow(m_impl->window);
  m_impl->window = nullptr;
  if (m_impl->sdlVideo) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "");
  }
  m_impl->sdlVideo = false;
  m_impl->fingers.clear();
  m_open = false;
  m_fullscreen = false;
  // Another platform may have been opened since; its entry must survive this one's Close.
  if (CurrentPlatform() == this) CurrentPlatform() = nullptr;
}

bool Platform::HasGraphics() const { return m_open && m_impl->context != nullptr; }

std::string Platform::GraphicsDescription() const { return HasGraphics() ? ContextDescription() : "none"; }

Vector2 Platform::DrawableSize() const {
  if (!m_impl->window) return m_impl->surfaceSize;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(m_impl->window, &w, &h);
  return {float(w), float(h)};
}

// Drawable pixels per window unit: a 1280 wide window with a 2560 pixel drawable gives 2. Only the
// width is measured, and a width of 0 falls back to 1.
float Platform::PixelScale() const {
  if (!m_impl->window) return 1.f;
  int w = 0, h = 0;
  SDL_GetWindowSize(m_impl->window, &w, &h);
  return w > 0 ? DrawableSize().x / float(w) : 1.f;
}

void Platform::SetFullscreen(bool on) {
  if (!m_impl->window || m_options.mode != PlatformMode::Window) return;
  // m_fullscreen follows only a switch that SDL accepted, so it keeps telling the real state after
  // a refusal.
  if (SDL_SetWindowFullscreen(m_impl->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
    m_fullscreen = on;
  else
    Log::Warning("platform", std::string("cannot switch fullscreen: ") + SDL_GetError());
}

void Platform::PumpEvents(InputState& input) {
  // Set before the early return so that a headless run has a screen size too, and set on every
  // pump so that a resized window is noticed.
  input.SetScreenSize(DrawableSize());
  if (!m_impl->sdlVideo) return;
  using T = InputEvent::Type;
  // Mouse positions arrive in window units and need this factor, while finger positions arrive as
  // fractions from 0 to 1 and are multiplied by the drawable size. Both end up in drawable pixels.
  const float scale = PixelScale();
  const Vector2 drawable = DrawableSize();
  const auto appEvent = [&input](AppEvent a) {
    InputEvent e{T::App, Key::None, 0, {}};
    e.app = a;
    input.Queue(e);
  };
#ifndef __EMSCRIPTEN__  // a page idles in Present, where the browser takes its turn
  // Present returns at once in the background, so without this wait the loop would spin. The null
  // argument leaves the event in the queue for SDL_PollEvent below, and the 100 ms limit keeps
  // frames running slowly meanwhile.
  if (AppLifecycle::InBackground() && m_options.mode == PlatformMode::Window) SDL_WaitEventTimeout(nullptr, 100);
#endif
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        input.Queue({T::Quit, Key::None, 0, {}});
        break;
      // Phones warn before the app goes away: act on the warning, while there is still time to
      // save. The "did" halves of the pairs add nothing.
      case SDL_APP_WILLENTERBACKGROUND:
        m_impl->ReleaseEverything(input);
        appEvent(AppEvent::EnterBackground);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        appEvent(AppEvent::EnterForeground);
        break;
      case SDL_APP_LOWMEMORY:
        appEvent(AppEvent::LowMemory);
        break;
      case SDL_APP_TERMINATING:
        appEvent(AppEvent::Terminating);
        input.Queue({T::Quit, Key::None, 0, {}});
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) m_impl->ReleaseEverything(input);
#ifdef __EMSCRIPTEN__
        // A page's tab hidden (another tab, the phone's home button, a locked screen) is the
        // app going to the background; shown again, the foreground.
        if (e.window.event == SDL_WINDOWEVENT_HIDDEN && !AppLifecycle::InBackground()) {
          m_impl->ReleaseEverything(input);
          appEvent(AppEvent::EnterBackground);
        } else if (e.window.event == SDL_WINDOWEVENT_SHOWN && AppLifecycle::InBackground()) {
          appEvent(AppEvent::EnterForeground);
        }
#endif
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        // SDL repeats the down event while a key is held; dropping the repeats leaves one KeyDown
        // for a press.
        if (down && e.key.repeat) break;
        const SDL_Scancode sc = e.key.keysym.scancode;
        // The press that toggles fullscreen is used up here and not queued as a KeyDown. Return
        // without Alt goes on to the game as usual.
        if (down && m_options.fullscreenHotkeys &&
            (sc == SDL_SCANCODE_F11 || (sc == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
          ToggleFullscreen();
          break;
        }
        if (const Key k = KeyFromScancode(sc); k != Key::None) input.Queue({down ? T::KeyDown : T::KeyUp, k, 0, {}});
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT)
          input.Queue({e.type == SDL_MOUSEBUTTONDOWN ? T::PointerDown : T::PointerUp,
                       Key::None,
                       0,
                       {float(e.button.x) * scale, float(e.button.y) * scale}});
        break;
      case SDL_MOUSEMOTION:
        input.Queue({T::PointerMove, Key::None, 0, {float(e.motion.x) * scale, float(e.motion.y) * scale}});
        break;
      case SDL_MOUSEWHEEL: {
        InputEvent wheel;
        wheel.type = T::Wheel;
        // With reversed scrolling SDL flips the sign and says so in direction; undoing that turns
        // a flipped -1 into 1.
        wheel.axisValue = float(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
        input.Queue(wheel);
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        const Vector2 p{e.tfinger.x * drawable.x, e.tfinger.y * drawable.y};
        auto it = m_impl->fingers.find(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) {
          // A down for a finger that is already known keeps its number. Motion and up never add an
          // entry.
          if (it == m_impl->fingers.end()) it = m_impl->fingers.emplace(e.tfinger.fingerId, m_impl->nextFinger++).first;
          input.Queue({T::TouchDown, Key::None, it->second, p});
        } else if (it != m_impl->fingers.end()) {
          input.Queue({e.type == SDL_FINGERUP ? T::TouchUp : T::TouchMove, Key::None, it->second, p});
          // Erased only after the event is queued, since the event still needs the number in
          // it->second.
          if (e.type == SDL_FINGERUP) m_impl->fingers.erase(it);
        }
        break;
      }
#ifdef __EMSCRIPTEN__
      case SDL_JOYDEVICEADDED:
        MapStandardGamepad(e.jdevice.which);
        break;
#endif
      // Hot-plugging: SDL reports every pad connected at start and every one plugged in later.
      case SDL_CONTROLLERDEVICEADDED:
        // Here which is a device index, good only for opening the pad, whereas in the removal
        // event it is the instance id. That is why the id is looked up for the map's key.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
          m_impl->pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
          Log::Write(LogLevel::Info, std::string("[platform] game controller connected: ") +
                                         (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "unnamed"));
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = m_impl->pads.find(e.cdevice.which); it != m_impl->pads.end()) {
          SDL_GameControllerClose(it->second);
          m_impl->pads.erase(it);
          Log::Write(LogLevel::Info, "[platform] game controller disconnected");
        }
        // Queued even when the pad is not in the map, which lets the event from PushDeviceEvent,
        // whose id is -1, get through.
        input.Queue({T::PadRemoved, Key::None, 0, {}});
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (const auto button = FromSdl<PadButton>(kPadButtons, e.cbutton.button)) {
          InputEvent pe{e.type == SDL_CONTROLLERBUTTONDOWN ? T::PadButtonDown : T::PadButtonUp, Key::None, 0, {}};
          pe.padButton = *button;
          input.Queue(pe);
        }
        break;
      case SDL_CONTROLLERAXISMOTION:
        if (const auto axis = FromSdl<PadAxis>(kPadAxes, e.caxis.axis)) {
          InputEvent pe{T::PadAxis, Key::None, 0, {}};
          pe.padAxis = *axis;
          // A Sint16 reaches -32768, and -32768 / 32767 is slightly below -1, so the low end is
          // cut off there.
          pe.axisValue = std::max(-1.f, float(e.caxis.value) / 32767.f);
          input.Queue(pe);
        }
        break;
      default:
        break;
    }
  }
}

// Builds the SDL event that the real device would cause and leaves it for the next PumpEvents.
// Positions must be in SDL's units, not in pixels: window units for the mouse, and 0 to 1 for
// fingers. Returns false without SDL video, as in headless mode.
bool Platform::PushDeviceEvent(const DeviceEvent& d) {
  if (!m_impl->sdlVideo) return false;
  using T = DeviceEvent::Type;
  SDL_Event e{};
  const Uint32 window = m_impl->window ? SDL_GetWindowID(m_impl->window) : 0;
  switch (d.type) {
    case T::KeyDown:
    case T::KeyUp:
      e.type = d.type == T::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.windowID = window;
      e.key.state = d.type == T::KeyDown ? SDL_PRESSED : SDL_RELEASED;
      // A key without a scancode becomes SDL_SCANCODE_UNKNOWN, which PumpEvents maps back to
      // Key::None and drops. The modifiers stay zero, so F11 can trigger the fullscreen hotkey
      // from here but Alt+Return cannot.
      e.key.keysym.scancode = ScancodeFromKey(d.key);
      break;
    case T::MouseDown:
    case T::MouseUp:
      e.type = d.type == T::MouseDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.windowID = window;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = int(d.position.x);
      e.button.y = int(d.position.y);
      break;
    case T::MouseMove:
      e.type = SDL_MOUSEMOTION;
      e.motion.windowID = window;
      e.motion.x = int(d.position.x);
      e.motion.y = int(d.position.y);
      break;
    case T::FingerDown:
    case T::FingerMove:
    case T::FingerUp:
      e.type = d.type == T::FingerDown ? SDL_FINGERDOWN : d.type == T::FingerUp ? SDL_FINGERUP : SDL_FINGERMOTION;
      e.tfinger.fingerId = d.finger;
      e.tfinger.x = d.position.x;
      e.tfinger.y = d.position.y;
      break;
    case T::PadButtonDown:
    case T::PadButtonUp:
      e.type = d.type == T::PadButtonDown ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
      // Indexes the table by enum value, so padButton has to be below PadButton::Count.
      e.cbutton.button = Uint8(kPadButtons[size_t(d.padButton)]);
      break;
    case T::PadAxis:
      e.type = SDL_CONTROLLERAXISMOTION;
      e.caxis.axis = Uint8(kPadAxes[size_t(d.padAxis)]);
      // Clamped before the cast, because a value outside Sint16's range would not survive it. 0.5
      // is sent as 16383 and read back as about 0.49998.
      e.caxis.value = Sint16(std::clamp(d.axisValue, -1.f, 1.f) * 32767.f);
      break;
    case T::PadRemoved:
      e.type = SDL_CONTROLLERDEVICEREMOVED;
      e.cdevice.which = -1;
      break;
    case T::FocusLost:
      e.type = SDL_WINDOWEVENT;
      e.window.windowID = window;
      e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
      break;
    case T::Quit:
      e.type = SDL_QUIT;
      break;
    case T::WillEnterBackground:
      e.type = SDL_APP_WILLENTERBACKGROUND;
      break;
    case T::DidEnterForeground:
      e.type = SDL_APP_DIDENTERFOREGROUND;
      break;
    case T::LowMemory:
      e.type = SDL_APP_LOWMEMORY;
      break;
    case T::Terminating:
      e.type = SDL_APP_TERMINATING;
      break;
  }
  SDL_EventState(e.type, SDL_ENABLE);
  // SDL returns 1 for a queued event, 0 for a filtered one and a negative number on failure; only
  // the first counts as sent.
  return SDL_PushEvent(&e) == 1;
}

void Platform::Present(bool pace) {
#ifdef __EMSCRIPTEN__
  // A page shows what was drawn when the browser gets control back, which it must every frame,
  // in the background too, or the tab stops answering; the browser paces the frames.
  ridgerun_wait_frame(m_options.paceToDisplay ? 1 : 0);
  return;
#endif
  if (!m_impl->window || AppLifecycle::InBackground()) return;
  SDL_GL_SwapWindow(m_impl->window);
  if (m_options.mode != PlatformMode::Window || !m_options.paceToDisplay || !pace) {
    // Moves the deadline along while frames are not paced, so that pacing starts afresh from the
    // last such frame when it resumes.
    m_impl->nextPresent = std::chrono::steady_clock::now();
    return;
  }
  // Wait out the rest of the display period when the swap did not (drivers that refuse a swap
  // interval return at once). With a real vsync the swap already took a period and this is a no-op.
  using clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / m_refreshHz));
  const auto now = clock::now();
  // Adding to the old deadline rather than to now keeps the average rate steady. With a period of
  // 16 ms and an old deadline of 100, a frame ready at 105 waits until 116.
  m_impl->nextPresent += period;
  // After a long frame the missed periods are dropped instead of being caught up in a burst: with
  // the deadline at 116 and now at 140, 116 is below 124, so the deadline becomes 140 and there is
  // no wait. The upper bound prevents an overlong sleep.
  if (m_impl->nextPresent < now - period || m_impl->nextPresent > now + 2 * period) m_impl->nextPresent = now;
  if (m_impl->nextPresent > now) std::this_thread::sleep_until(m_impl->nextPresent);
}

bool Platform::ReadPixels(PixelImage& out) const {
  if (!HasGraphics()) return false;
  const Vector2 size = DrawableSize();
  const int w = int(size.x), h = int(size.y);
  if (w <= 0 || h <= 0) return false;
  out.width = w;
  out.height = h;
  out.rgba.assign(size_t(w) * h * 4, 0);
  std::vector<uint8_t> bottomUp(out.rgba.size());
  // Framebuffer 0 is the window's own. It stays bound for reading afterwards, and the pack
  // alignment set below stays as well.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // Rows must be packed tightly to match the buffer: three pixels are 12 bytes, which an alignment
  // of 8 would pad to 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  // GL's rows run bottom to top; pictures run top to bottom.
  const size_t row = size_t(w) * 4;
  // Flips the rows: with h = 3, picture row 0 is taken from GL row 2, row 1 from row 1, and row 2
  // from row 0.
  for (int y = 0; y < h; ++y) std::copy_n(&bottomUp[size_t(h - 1 - y) * row], row, &out.rgba[size_t(y) * row]);
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;  // the frame is opaque
  return true;
}

}  // namespace engine
