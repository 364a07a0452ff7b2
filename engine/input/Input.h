#pragma once
// Per-frame input: keys, the primary pointer (the mouse, or the first finger), touches and quit.
// Sources (the platform's event pump, an input script) queue events at any time; the frame loop
// latches them once at the start of each frame, so every behaviour sees the same state all frame.
// A press and a release that arrive within one frame are seen as a press this frame and a
// release the next, so no tap is lost.
// Positions are in screen pixels, origin at the top-left corner, y down.
// A game controller drives the same keys as the keyboard (the d-pad and the left stick the
// arrows, the triggers and shoulder buttons throttle and brake, A confirms, B, Start and Back go
// back or pause, X restarts from the checkpoint): a key is held while any of its sources holds it,
// so the pad and the keyboard can be used together. Every connected pad feeds the same state.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AppLifecycle.h"
#include "engine/core/Vector.h"

namespace engine {

enum class Key : uint8_t {
  None,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  Up,
  Down,
  Left,
  Right,
  Space,
  Return,
  Escape,
  Backspace,
  Tab,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Count
};

/// "Up", "W", "Escape", "Digit1", "F5", ...
std::string_view KeyName(Key key);
/// Inverse of KeyName (case-sensitive; single digits "0".."9" are accepted too).
std::optional<Key> KeyFromName(std::string_view name);

/// A game controller's buttons, in the common layout (A at the bottom of the face buttons).
enum class PadButton : uint8_t {
  A,
  B,
  X,
  Y,
  Back,
  Start,
  LeftShoulder,
  RightShoulder,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  Count
};
/// A game controller's axes: the left stick from -1 to 1 (x right, y down) and the triggers from
/// 0 (let go) to 1 (pulled all the way).
enum class PadAxis : uint8_t { LeftX, LeftY, TriggerLeft, TriggerRight, Count };

/// "A", "Start", "DpadUp", ...; "LeftX", "TriggerRight", ...
std::string_view PadButtonName(PadButton button);
std::string_view PadAxisName(PadAxis axis);
/// Inverses of the names above (case-sensitive).
std::optional<PadButton> PadButtonFromName(std::string_view name);
std::optional<PadAxis> PadAxisFromName(std::string_view name);

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended };

struct Touch {
  int id = 0;        ///< finger id, stable while the finger is down
  Vector2 position;  ///< pixels
  TouchPhase phase = TouchPhase::Began;
};

struct InputEvent {
  enum class Type : uint8_t {
    KeyDown,
    KeyUp,
    PointerDown,
    PointerMove,
    PointerUp,
    TouchDown,
    TouchMove,
    TouchUp,
    Quit,
    App,    ///< a lifecycle event (`app`): background, foreground, low memory, terminating
    Click,  ///< a scripted press and release of the interface button at `path`, in one frame
    PadButtonDown,
    PadButtonUp,  ///< `padButton`
    PadAxis,      ///< `padAxis` moved to `axisValue`
    PadRemoved,   ///< a controller went away: whatever the pads held is let go
    Wheel,        ///< the mouse wheel turned `axisValue` notches (positive: away from the player)
  };
  Type type = Type::KeyDown;
  Key key = Key::None;
  int touchId = 0;
  Vector2 position;
  AppEvent app = AppEvent::EnterBackground;
  std::string path{};  ///< Click: the button's object path ("Canvas/LevelSelect/Credits")
  PadButton padButton = PadButton::A;
  engine::PadAxis padAxis = engine::PadAxis::LeftX;
  float axisValue = 0.f;
};

class InputState {
public:
  InputState() = default;

  /// The state that the static Input functions read (set by the scene that runs the frame).
  static InputState* Current();
  static void SetCurrent(InputState* state);

  /// Queues an event. Key and pad events count as one source each of the key they drive: a key
  /// goes down when its first source holds it and up when its last lets go.
  void Queue(const InputEvent& event);
  /// Applies the queued events; called once at the start of each frame.
  void Latch();
  /// Forgets every held key, pointer and touch (used when the window loses focus).
  void ReleaseAll();

  bool GetKey(Key k) const { return m_held[Index(k)]; }
  bool GetKeyDown(Key k) const { return m_down[Index(k)]; }
  bool GetKeyUp(Key k) const { return m_up[Index(k)]; }
  /// The primary pointer went down this frame.
  bool PointerDown() const { return m_pointerDown; }
  bool PointerHeld() const { return m_pointerHeld; }
  bool PointerUp() const { return m_pointerUp; }
  Vector2 PointerPosition() const { return m_pointerPosition; }
  /// A mouse (or a script's pointer) has moved or pressed since the start: its position means
  /// something, and what is under it can be highlighted.
  bool PointerSeen() const { return m_pointerSeen; }
  /// Notches the mouse wheel turned this frame (positive: away from the player, scrolling up).
  float Wheel() const { return m_wheel; }
  /// Any key, the pointer or a finger is held.
  bool AnyKey() const;
  /// Any key, the pointer or a finger went down this frame.
  bool AnyKeyDown() const;
  const std::vector<Touch>& Touches() const { return m_touches; }
  bool QuitRequested() const { return m_quit; }
  /// A pad axis as last moved (0 when no pad moved it, or after the pads were let go).
  float PadAxisValue(PadAxis axis) const { return m_padAxes[size_t(axis)]; }
  /// The lifecycle events latched this frame, in the order they came; the scene hands them to
  /// AppLifecycle. Going to the background also lets go of every key, the pointer and every
  /// finger (from the next frame): their releases will never come.
  const std::vector<AppEvent>& AppEvents() const { return m_appEvents; }
  /// The object paths of the scripted clicks latched this frame, in order; the interface
  /// presses and releases each one's button this frame.
  const std::vector<std::string>& Clicks() const { return m_clicks; }

  /// Size of the screen in pixels (the window's drawable size; 1280 x 720 headless).
  Vector2 ScreenSize() const { return m_screenSize; }
  void SetScreenSize(Vector2 size) { m_screenSize = size; }

private:
  static size_t Index(Key k) { return static_cast<size_t>(k); }
  static constexpr size_t kKeys = static_cast<size_t>(Key::Count);
  static constexpr size_t kPadAxes = static_cast<size_t>(PadAxis::Count);

  /// One source of `key` (a bit of m_keySources) holds it or lets go; queues the key's own
  /// event when that changes whether any source holds it.
  void SetSource(Key key, uint32_t source, bool held);
  void QueuePad(const InputEvent& event);

  // Which sources hold each key: bit 0 the keyboard (or a script's keydown), then one bit per pad
  // button and per direction of each pad axis.
  std::array<uint32_t, kKeys> m_keySources{};
  std::array<float, kPadAxes> m_padAxes{};

  std::vector<InputEvent> m_queue;
  std::vector<InputEvent> m_deferred;  // releases held back a frame
  std::array<bool, kKeys> m_held{};
  std::array<bool, kKeys> m_down{};
  std::array<bool, kKeys> m_up{};
  bool m_pointerHeld = false;
  bool m_pointerDown = false;
  bool m_pointerUp = false;
  Vector2 m_pointerPosition;
  bool m_pointerSeen = false;
  float m_wheel = 0.f;
  std::vector<Touch> m_touches;
  bool m_quit = false;
  std::vector<AppEvent> m_appEvents;
  std::vector<std::string> m_clicks;
  Vector2 m_screenSize{1280.f, 720.f};
};

/// Static access to the current frame's input.
namespace Input {
bool GetKey(Key k);
bool GetKeyDown(Key k);
bool GetKeyUp(Key k);
bool GetPointerDown();
bool GetPointer();
bool GetPointerUp();
Vector2 PointerPosition();
bool AnyKey();
bool AnyKeyDown();
const std::vector<Touch>& Touches();
Vector2 ScreenSize();
float PadAxisValue(PadAxis axis);
}  // namespace Input

/// A scripted input source: plain text, one event per line, `<seconds> <verb> [args]`, '#'
/// starts a comment. Verbs: keydown KEY, keyup KEY, tap X Y (pressed this frame, released the
/// next), press X Y, release, click PATH (the button at that object path pressed and released in
/// one frame), quit, and the app's lifecycle: background, foreground, lowmemory. Times are unscaled
/// seconds since start; an event applies at the first frame that starts at or after its time.
class InputScript {
public:
  struct Entry {
    double time = 0.0;
    InputEvent event;
    int line = 0;
  };

  /// Longest script line, in bytes, and most lines a script may have; longer scripts are refused.
  static constexpr size_t kMaxLineChars = 1000;
  static constexpr int kMaxLines = 1'000'000;
  /// A script file's largest size in bytes (what the runner reads at most).
  static constexpr size_t kMaxFileBytes = 16u << 20;

  /// Reads a script; on a bad line returns nullopt and sets `error` to "line N: what is wrong",
  /// quoting at most a short prefix of the offending text.
  [[nodiscard]] static std::optional<InputScript> Parse(std::string_view text, std::string& error);
  /// Queues every event due at or before `frameStartTime` that has not been fed yet.
  void Feed(InputState& state, double frameStartTime);
  bool Finished() const { return m_next >= m_entries.size(); }
  const std::vector<Entry>& Entries() const { return m_entries; }

private:
  std::vector<Entry> m_entries;
  size_t m_next = 0;
};

}  // namespace engine
