/*
 * Turns raw device and script events into a steady picture of input for each frame. Queue takes
 * events at any time: key and pad events are first reduced to a mask of sources per key, and only
 * real changes of a key join the queue, while other events join it as they are. Latch then replays
 * the queue into the held, down and up state that the getters and the static Input functions read.
 * InputScript parses a text into timed events and feeds them through the same Queue, so a frame's
 * Feed has to run before its Latch for the events to count in that frame.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/FileText.h"
#include "engine/core/NumberText.h"

namespace engine {
namespace {

// Holds the one pointer behind both Current and SetCurrent; returning a reference lets the setter
// assign through it. It starts null and owns nothing, so the state it points to must outlive its
// time as the current one.
InputState*& CurrentState() {
  static InputState* state = nullptr;
  return state;
}

// With no current state the static Input functions read a default one: nothing held, no touches,
// pointer at (0, 0). Callers therefore need no null check.
const InputState& Cur() {
  static const InputState empty;
  const InputState* s = CurrentState();
  return s ? *s : empty;
}

// Indexed by the value of Key, so the order must match the enum. The assert below notices a
// missing or extra name, but not two names that are swapped.
constexpr std::string_view kKeyNames[] = {
    "None",    "A",         "B",          "C",           "D",
    "E",       "F",         "G",          "H",           "I",
    "J",       "K",         "L",          "M",           "N",
    "O",       "P",         "Q",          "R",           "S",
    "T",       "U",         "V",          "W",           "X",
    "Y",       "Z",         "Digit0",     "Digit1",      "Digit2",
    "Digit3",  "Digit4",    "Digit5",     "Digit6",      "Digit7",
    "Digit8",  "Digit9",    "Up",         "Down",        "Left",
    "Right",   "Space",     "Return",     "Escape",      "Backspace",
    "Tab",     "LeftShift", "RightShift", "LeftControl", "RightControl",
    "LeftAlt", "RightAlt",  "F1",         "F2",          "F3",
    "F4",      "F5",        "F6",         "F7",          "F8",
    "F9",      "F10",       "F11",        "F12",
};
static_assert(std::size(kKeyNames) == static_cast<size_t>(Key::Count));

// In the order of PadButton, since names are looked up by enum value and the index found is cast
// back to the enum.
constexpr std::string_view kPadButtonNames[] = {
    "A",      "B",        "X",        "Y",        "Back", "Start", "LeftShoulder", "RightShoulder",
    "DpadUp", "DpadDown", "DpadLeft", "DpadRight"};
static_assert(std::size(kPadButtonNames) == static_cast<size_t>(PadButton::Count));
constexpr std::string_view kPadAxisNames[] = {"LeftX", "LeftY", "TriggerLeft", "TriggerRight"};
static_assert(std::size(kPadAxisNames) == static_cast<size_t>(PadAxis::Count));

// The key each pad button drives (None: the button does nothing yet).
constexpr Key kPadButtonKeys[] = {Key::Return, Key::Escape, Key::R,  Key::None, Key::Escape, Key::Escape,
                                  Key::Down,   Key::Up,     Key::Up, Key::Down, Key::Left,   Key::Right};
// QueuePad indexes the table by button, so each button needs an entry. Buttons may share a key: B,
// Back and Start all drive Escape, and it stays held until the last of them is let go.
static_assert(std::size(kPadButtonKeys) == static_cast<size_t>(PadButton::Count));

// How far a stick or trigger must move to hold its key: a little over a third of the stick's
// travel (a resting stick drifts, and a lean must be meant), a quarter of the trigger's.
constexpr float kStickThreshold = 12000.f / 32767.f;
constexpr float kTriggerThreshold = 8000.f / 32767.f;

// Source bits of a key: the keyboard, each pad button, then each axis's two directions.
constexpr uint32_t kKeyboardSource = 1u;
// Bit 0 belongs to the keyboard, so the twelve buttons take bits 1 to 12; DpadUp, with value 8,
// gets bit 9.
constexpr uint32_t ButtonSource(PadButton b) { return 1u << (1 + static_cast<unsigned>(b)); }
// Two bits per axis follow the buttons: LeftX negative is bit 13, LeftX positive bit 14, and
// TriggerRight positive is 1 + 12 + 2 * 3 + 1 = bit 20. New buttons or axes must keep the highest
// bit within the 32 of the mask.
constexpr uint32_t AxisSource(PadAxis a, bool positive) {
  return 1u << (1 + static_cast<unsigned>(PadButton::Count) + 2 * static_cast<unsigned>(a) + (positive ? 1 : 0));
}
// Everything but the keyboard's bit, so one call can let go of whatever pads hold on a key.
constexpr uint32_t kPadSources = ~kKeyboardSource;

// The match is exact, and the index found becomes the enum value, which is why the name tables
// must follow their enums.
template <typename E, size_t N>
std::optional<E> FromName(const std::string_view (&names)[N], std::string_view name) {
  for (size_t i = 0; i < N; ++i)
    if (names[i] == name) return static_cast<E>(i);
  return std::nullopt;
}

}  // namespace

// A value past the table, Count included, gives "None". That is not a name in the pad tables, so
// it does not convert back to a button.
std::string_view PadButtonName(PadButton button) {
  const size_t i = static_cast<size_t>(button);
  return i < std::size(kPadButtonNames) ? kPadButtonNames[i] : "None";
}
std::string_view PadAxisName(PadAxis axis) {
  const size_t i = static_cast<size_t>(axis);
  return i < std::size(kPadAxisNames) ? kPadAxisNames[i] : "None";
}
std::optional<PadButton> PadButtonFromName(std::string_view name) { return FromName<PadButton>(kPadButtonNames, name); }
std::optional<PadAxis> PadAxisFromName(std::string_view name) { return FromName<PadAxis>(kPadAxisNames, name); }

std::string_view KeyName(Key key) {
  const size_t i = static_cast<size_t>(key);
  return i < std::size(kKeyNames) ? kKeyNames[i] : "None";
}

// A single digit is turned into its key by offset, so "7" gives Digit0 + 7 = Digit7; this relies
// on the ten digit keys being consecutive in Key.
std::optional<Key> KeyFromName(std::string_view name) {
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
    return static_cast<Key>(static_cast<int>(Key::Digit0) + (name[0] - '0'));
  // Starts at 1 so that "None" is not accepted as a key name.
  for (size_t i = 1; i < std::size(kKeyNames); ++i)
    if (kKeyNames[i] == name) return static_cast<Key>(i);
  return std::nullopt;
}

InputState* InputState::Current() { return CurrentState(); }
// Passing null is allowed and sends the static Input functions back to the empty state.
void InputState::SetCurrent(InputState* state) { CurrentState() = state; }

// Keyboard events pass through SetSource, so a repeated KeyDown for a key that is already held
// adds nothing to the queue.
void InputState::Queue(const InputEvent& event) {
  using T = InputEvent::Type;
  switch (event.type) {
    case T::KeyDown:
    case T::KeyUp:
      SetSource(event.key, kKeyboardSource, event.type == T::KeyDown);
      break;
    case T::PadButtonDown:
    case T::PadButtonUp:
    case T::PadAxis:
    case T::PadRemoved:
      QueuePad(event);
      break;
    default:
      m_queue.push_back(event);
      break;
  }
}

// Tracks who holds a key at queue time, ahead of m_held, which changes only in Latch. Say the
// keyboard holds Up (mask 1) and DpadUp joins (mask 1 + 512 = 513): releasing the keyboard leaves
// 512, so no KeyUp is queued until DpadUp is let go too and the mask reaches 0.
void InputState::SetSource(Key key, uint32_t source, bool held) {
  // Keeps the index inside m_keySources, and makes a button mapped to Key::None do nothing.
  if (key == Key::None || key >= Key::Count) return;
  uint32_t& mask = m_keySources[Index(key)];
  const bool wasHeld = mask != 0;
  mask = held ? mask | source : mask & ~source;
  // Only a change between no source and some source is an event of the key itself.
  if (wasHeld != (mask != 0))
    m_queue.push_back({mask ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp, key, 0, {}});
}

// Translates a pad event into sources of keys. The axis value is stored at once, while the key
// events that result wait in the queue for Latch.
void InputState::QueuePad(const InputEvent& e) {
  using T = InputEvent::Type;
  if (e.type == T::PadRemoved) {
    // Only the pad bits are cleared, so a key that the keyboard also holds stays down.
    for (size_t k = 0; k < kKeys; ++k) SetSource(static_cast<Key>(k), kPadSources, false);
    m_padAxes.fill(0.f);
    return;
  }
  if (e.type != T::PadAxis) {
    if (e.padButton >= PadButton::Count) return;
    SetSource(kPadButtonKeys[size_t(e.padButton)], ButtonSource(e.padButton), e.type == T::PadButtonDown);
    return;
  }
  if (e.padAxis >= PadAxis::Count) return;
  // A NaN or infinite value counts as a centred stick, which lets go of both directions; anything
  // else is limited to the range that PadAxisValue reports.
  const float v = std::isfinite(e.axisValue) ? std::clamp(e.axisValue, -1.f, 1.f) : 0.f;
  m_padAxes[size_t(e.padAxis)] = v;
  switch (e.padAxis) {
    // Both directions are set on each event, so a stick that jumps from -1 to 1 releases Left and
    // presses Right without passing the middle. The threshold is about 0.366: 0.5 holds Right, 0.3
    // holds neither.
    case PadAxis::LeftX:
      SetSource(Key::Left, AxisSource(e.padAxis, false), v < -kStickThreshold);
      SetSource(Key::Right, AxisSource(e.padAxis, true), v > kStickThreshold);
      break;
    case PadAxis::LeftY:  // y points down: pushed forward is throttle
      SetSource(Key::Up, AxisSource(e.padAxis, false), v < -kStickThreshold);
      SetSource(Key::Down, AxisSource(e.padAxis, true), v > kStickThreshold);
      break;
    // The trigger has its own source bit for Up, so easing it off does not release a key that the
    // stick or a button still holds. Only the positive bit is used, as a trigger does not go below
    // 0.
    case PadAxis::TriggerRight:
      SetSource(Key::Up, AxisSource(e.padAxis, true), v > kTriggerThreshold);
      break;
    case PadAxis::TriggerLeft:
      SetSource(Key::Down, AxisSource(e.padAxis, true), v > kTriggerThreshold);
      break;
    case PadAxis::Count:
      break;
  }
}

// Queues releases instead of clearing the held state, so the next Latch reports them as ordinary
// ups. The source masks are checked as well as m_held because a KeyDown may still be waiting in
// the queue.
void InputState::ReleaseAll() {
  for (size_t i = 0; i < kKeys; ++i)
    if (m_held[i] || m_keySources[i]) m_queue.push_back({InputEvent::Type::KeyUp, static_cast<Key>(i), 0, {}});
  // With the masks empty, a late KeyUp from the device queues nothing more, and the next press
  // counts as a new one.
  m_keySources.fill(0);
  m_padAxes.fill(0.f);
  if (m_pointerHeld) m_queue.push_back({InputEvent::Type::PointerUp, Key::None, 0, m_pointerPosition});
  for (const Touch& t : m_touches)
    if (t.phase != TouchPhase::Ended) m_queue.push_back({InputEvent::Type::TouchUp, Key::None, t.id, t.position});
}

// Starts a new frame: clears what lasts one frame, ages the touches, then replays the releases
// held back last time followed by the new events. The clearing must come first, because a
// held-back release is let through only once m_down, m_pointerDown or the Began phase is gone.
void InputState::Latch() {
  m_down.fill(false);
  m_up.fill(false);
  m_pointerDown = false;
  m_pointerUp = false;
  m_wheel = 0.f;
  m_appEvents.clear();
  m_clicks.clear();
  // Fingers that ended last frame are gone; the rest are stationary until they move.
  std::erase_if(m_touches, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
  for (Touch& t : m_touches) t.phase = TouchPhase::Stationary;

  std::vector<InputEvent> events;
  // Swapped into a local list because the loop below adds to m_deferred. Old releases go before
  // new events: if a key tapped last frame is pressed again now, the release frees it and the
  // press registers, so it is both up and down this frame. In the other order the press would be
  // ignored as already held.
  events.swap(m_deferred);
  events.insert(events.end(), m_queue.begin(), m_queue.end());
  m_queue.clear();

  using T = InputEvent::Type;
  for (const InputEvent& e : events) {
    const size_t k = Index(e.key);
    switch (e.type) {
      case T::KeyDown:
        if (!m_held[k]) {
          m_held[k] = true;
          m_down[k] = true;
        }
        break;
      case T::KeyUp:
        // For a tap within one frame, this frame sees held and down; the release waits in
        // m_deferred, and the next Latch clears held and sets up.
        if (m_down[k]) {
          m_deferred.push_back(e);  // pressed this frame: release it the next
        } else if (m_held[k]) {
          m_held[k] = false;
          m_up[k] = true;
        }
        break;
      case T::PointerDown:
        m_pointerPosition = e.position;
        m_pointerSeen = true;
        if (!m_pointerHeld) {
          m_pointerHeld = true;
          m_pointerDown = true;
        }
        break;
      case T::PointerMove:
        m_pointerPosition = e.position;
        m_pointerSeen = true;
        break;
      // Several wheel events in one frame add up, so 1, 1 and -1 give 1 notch.
      case T::Wheel:
        m_wheel += e.axisValue;
        break;
      // The event's position is not used here: the pointer stays where the last press or move put
      // it.
      case T::PointerUp:
        if (m_pointerDown) {
          m_deferred.push_back(e);
        } else if (m_pointerHeld) {
          m_pointerHeld = false;
          m_pointerUp = true;
        }
        break;
      case T::TouchDown: {
        auto it = std::find_if(m_touches.begin(), m_touches.end(), [&](const Touch& t) { return t.id == e.touchId; });
        // A second TouchDown for a finger already in the list is ignored, which keeps the ids
        // unique.
        if (it == m_touches.end()) m_touches.push_back({e.touchId, e.position, TouchPhase::Began});
        break;
      }
      case T::TouchMove:
        for (Touch& t : m_touches)
          if (t.id == e.touchId) {
            t.position = e.position;
            // A finger that lands and moves in one frame takes the new position but stays Began,
            // so its first contact is still reported.
            if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
          }
        break;
      case T::TouchUp:
        for (Touch& t : m_touches)
          if (t.id == e.touchId) {
            // Held back like a key's release, so each touch shows Began for one frame before it
            // shows Ended.
            if (t.phase == TouchPhase::Began) {
              m_deferred.push_back(e);
            } else {
              t.position = e.position;
              t.phase = TouchPhase::Ended;
            }
          }
        break;
      case T::Quit:
        // Unlike the per-frame flags, this is not cleared by the next Latch.
        m_quit = true;
        break;
      case T::App:
        m_appEvents.push_back(e.app);
        break;
      case T::Click:
        m_clicks.push_back(e.path);
        break;
      case T::PadButtonDown:
      case T::PadButtonUp:
      case T::PadAxis:
      case T::PadRemoved:
        break;  // turned into key events when queued
    }
  }
  // Runs after the loop so that it covers everything this frame's events left held. Its releases
  // go into the emptied queue and take effect at the next Latch.
  if (std::find(m_appEvents.begin(), m_appEvents.end(), AppEvent::EnterBackground) != m_appEvents.end()) ReleaseAll();
}

bool InputState::AnyKey() const {
  if (m_pointerHeld) return true;
  for (const Touch& t : m_touches)
    if (t.phase != TouchPhase::Ended) return true;
  // Index 0 is Key::None, which is no real key, so the search begins after it.
  return std::find(m_held.begin() + 1, m_held.end(), true) != m_held.end();
}

bool InputState::AnyKeyDown() const {
  if (m_pointerDown) return true;
  for (const Touch& t : m_touches)
    if (t.phase == TouchPhase::Began) return true;
  return std::find(m_down.begin() + 1, m_down.end(), true) != m_down.end();
}

namespace Input {
bool GetKey(Key k) { return Cur().GetKey(k); }
bool GetKeyDown(Key k) { return Cur().GetKeyDown(k); }
bool GetKeyUp(Key k) { return Cur().GetKeyUp(k); }
bool GetPointerDown() { return Cur().PointerDown(); }
bool GetPointer() { return Cur().PointerHeld(); }
bool GetPointerUp() { return Cur().PointerUp(); }
Vector2 PointerPosition() { return Cur().PointerPosition(); }
bool AnyKey() { return Cur().AnyKey(); }
bool AnyKeyDown() { return Cur().AnyKeyDown(); }
// Refers to the current state's own list, which the next Latch changes in place; copy it to keep
// touches across frames.
const std::vector<Touch>& Touches() { return Cur().Touches(); }
Vector2 ScreenSize() { return Cur().ScreenSize(); }
float PadAxisValue(PadAxis axis) { return Cur().PadAxisValue(axis); }
}  // namespace Input

namespace {
// Quoted by the errors for a missing and an unknown verb, so it must be kept in step with the
// verbs that Parse handles.
constexpr const char* kVerbs =
    "keydown, keyup, tap, press, release, click, quit, background, foreground, lowmemory, padbutton, padaxis or "
    "padremoved";
}  // namespace

// Reads line by line and stops at the first bad one, so a script is accepted whole or not at all.
// Entries keep the order of the file, which the time check makes the order of time as well; Feed
// depends on that. Empty text gives a script with no entries.
std::optional<InputScript> InputScript::Parse(std::string_view text, std::string& error) {
  InputScript script;
  int lineNo = 0;
  // Editors on some systems start a UTF-8 file with a byte-order mark: it is no part of line 1.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  double lastTime = 0.0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    ++lineNo;
    // Checked before the line is copied and split, so an overlong line costs no more than the
    // search for its end.
    if (end - pos > kMaxLineChars) {
      error = "line " + std::to_string(lineNo) + ": the line holds " + std::to_string(end - pos) +
              " characters; a script line has at most " + std::to_string(kMaxLineChars);
      return std::nullopt;
    }
    // The empty rest after a last line's line break is no line of its own.
    if (lineNo > kMaxLines && !(pos == end && end == text.size())) {
      error = "the script has more than " + std::to_string(kMaxLines) + " lines; split the run or shorten it";
      return std::nullopt;
    }
    std::string line(text.substr(pos, end - pos));
    pos = end + 1;
    // The comment sign works anywhere in the line, so a click path cannot contain '#'.
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    // Splitting on white space also drops the carriage return of Windows line ends.
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) {
      if (end == text.size()) break;
      continue;
    }
    auto fail = [&](const std::string& what) {
      error = "line " + std::to_string(lineNo) + ": " + what;
      return std::nullopt;
    };
    const auto time = ParseDouble(w[0]);
    if (!time || *time < 0) return fail("'" + ShortQuote(w[0]) + "' is not a time in seconds (a number >= 0)");
    // Equal times are fine; such events are fed in the order of their lines.
    if (*time < lastTime)
      return fail("time " + ShortQuote(w[0]) + " is earlier than the line before; keep events in time order");
    lastTime = *time;
    if (w.size() < 2) return fail(std::string("a verb must follow the time (") + kVerbs + ")");
    const std::string& verb = w[1];
    using T = InputEvent::Type;
    // The count includes the time and the verb, so two arguments mean four words, and extra words
    // are refused too. Once it succeeds, w[2] and w[3] may be read as far as n allows.
    auto needArgs = [&](size_t n, const char* usage) -> bool {
      if (w.size() != n + 2) {
        error = "line " + std::to_string(lineNo) + ": usage: <seconds> " + usage;
        return false;
      }
      return true;
    };
    // Reads w[2] and w[3] unchecked, so needArgs(2, ...) must have succeeded first.
    auto point = [&](Vector2& out) -> bool {
      const auto x = ParseFloat(w[2]);
      const auto y = ParseFloat(w[3]);
      if (!x || !y) {
        error = "line " + std::to_string(lineNo) + ": '" + ShortQuote(w[2]) + " " + ShortQuote(w[3]) +
                "' is not a pixel position X Y";
        return false;
      }
      out = {*x, *y};
      return true;
    };
    Entry e;
    e.time = *time;
    e.line = lineNo;
    if (verb == "keydown" || verb == "keyup") {
      if (!needArgs(1, (verb + " KEY").c_str())) return std::nullopt;
      const auto key = KeyFromName(w[2]);
      if (!key || *key == Key::None)
        return fail("unknown key '" + ShortQuote(w[2]) +
                    "' (keys are named like Up, Down, Left, Right, W, R, Space, Escape, Return)");
      e.event = {verb == "keydown" ? T::KeyDown : T::KeyUp, *key, 0, {}};
      script.m_entries.push_back(e);
    } else if (verb == "tap" || verb == "press") {
      if (!needArgs(2, (verb + " X Y").c_str())) return std::nullopt;
      Vector2 p;
      if (!point(p)) return std::nullopt;
      e.event = {T::PointerDown, Key::None, 0, p};
      script.m_entries.push_back(e);
      // Both entries carry the same time and line, so Feed queues press and release together.
      if (verb == "tap") {
        e.event = {T::PointerUp, Key::None, 0, p};  // held back a frame by the latch
        script.m_entries.push_back(e);
      }
    } else if (verb == "release") {
      if (!needArgs(0, "release")) return std::nullopt;
      e.event = {T::PointerUp, Key::None, 0, {}};
      // The negative position marks a release without a place of its own; Feed fills in the
      // pointer's position when the event is due.
      e.event.position = {-1.f, -1.f};
      script.m_entries.push_back(e);
    } else if (verb == "click") {
      // A path may hold spaces: it is the rest of the line, its words joined by one space.
      if (w.size() < 3) return fail("usage: <seconds> click PATH");
      e.event.type = T::Click;
      e.event.path = w[2];
      for (size_t i = 3; i < w.size(); ++i) e.event.path += " " + w[i];
      script.m_entries.push_back(e);
    } else if (verb == "quit") {
      if (!needArgs(0, "quit")) return std::nullopt;
      e.event = {T::Quit, Key::None, 0, {}};
      script.m_entries.push_back(e);
    } else if (verb == "padbutton") {
      if (!needArgs(2, "padbutton BUTTON down|up")) return std::nullopt;
      const auto button = PadButtonFromName(w[2]);
      if (!button)
        return fail("unknown pad button '" + ShortQuote(w[2]) +
                    "' (buttons are A B X Y Back Start LeftShoulder RightShoulder DpadUp DpadDown DpadLeft DpadRight)");
      if (w[3] != "down" && w[3] != "up") return fail("a pad button goes down or up, not '" + ShortQuote(w[3]) + "'");
      e.event.type = w[3] == "down" ? T::PadButtonDown : T::PadButtonUp;
      e.event.padButton = *button;
      script.m_entries.push_back(e);
    } else if (verb == "padaxis") {
      if (!needArgs(2, "padaxis AXIS VALUE")) return std::nullopt;
      const auto axis = PadAxisFromName(w[2]);
      if (!axis)
        return fail("unknown pad axis '" + ShortQuote(w[2]) + "' (axes are LeftX LeftY TriggerLeft TriggerRight)");
      const bool trigger = *axis == PadAxis::TriggerLeft || *axis == PadAxis::TriggerRight;
      const auto value = ParseFloat(w[3]);
      // The finite check is needed for NaN, which would pass both comparisons. A value of -0.5 is
      // valid for a stick but refused for a trigger.
      if (!value || !std::isfinite(*value) || *value < (trigger ? 0.f : -1.f) || *value > 1.f)
        return fail(std::string("'") + ShortQuote(w[3]) + "' is not a position of " + std::string(PadAxisName(*axis)) +
                    (trigger ? " (a trigger goes from 0 to 1)" : " (a stick goes from -1 to 1)"));
      e.event.type = T::PadAxis;
      e.event.padAxis = *axis;
      e.event.axisValue = *value;
      script.m_entries.push_back(e);
    } else if (verb == "padremoved") {
      if (!needArgs(0, "padremoved")) return std::nullopt;
      e.event.type = T::PadRemoved;
      script.m_entries.push_back(e);
    } else if (verb == "background" || verb == "foreground" || verb == "lowmemory") {
      if (!needArgs(0, verb.c_str())) return std::nullopt;
      e.event.type = T::App;
      e.event.app = verb == "background"   ? AppEvent::EnterBackground
                    : verb == "foreground" ? AppEvent::EnterForeground
                                           : AppEvent::LowMemory;
      script.m_entries.push_back(e);
    } else {
      return fail("unknown verb '" + ShortQuote(verb) + "' (use " + kVerbs + ")");
    }
    if (end == text.size()) break;
  }
  return script;
}

// Stops at the first entry that is not yet due, which is enough because entries are in time order.
// m_next only moves forward, so each entry is queued once; after a long frame all overdue entries
// go in together.
void InputScript::Feed(InputState& state, double frameStartTime) {
  // A tiny tolerance so that "0.1" applies at the frame that starts at 5 x 0.02 s despite binary
  // rounding of the accumulated frame times.
  constexpr double kSlack = 1e-9;
  while (m_next < m_entries.size() && m_entries[m_next].time <= frameStartTime + kSlack) {
    InputEvent e = m_entries[m_next].event;
    // Works on a copy, so the stored entry keeps its marker. The position filled in is the one the
    // last Latch left.
    if (e.type == InputEvent::Type::PointerUp && e.position.x < 0) e.position = state.PointerPosition();
    state.Queue(e);
    ++m_next;
  }
}

}  // namespace engine
