// Feeds arbitrary text to the input-script reader: it reads or refuses, never crashes, and a
// refusal is one short line however long the offending text. A script that reads is written
// back as a script (one verb a line) and must read again to the same events; then it is fed to
// an input state frame by frame, as a run does.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/NumberText.h"
#include "engine/input/Input.h"

namespace {

using engine::InputEvent;
using T = InputEvent::Type;

// The script text of `entries`: a tap where a press is released at once at its own place.
std::string Write(const std::vector<engine::InputScript::Entry>& entries) {
  std::string out;
  for (size_t i = 0; i < entries.size(); ++i) {
    const InputEvent& e = entries[i].event;
    out += engine::FormatDouble(entries[i].time) + " ";
    const std::string at = engine::FormatFloat(e.position.x) + " " + engine::FormatFloat(e.position.y);
    switch (e.type) {
      case T::KeyDown:
      case T::KeyUp:
        out += std::string(e.type == T::KeyDown ? "keydown " : "keyup ") + std::string(engine::KeyName(e.key));
        break;
      case T::PointerDown:
        if (i + 1 < entries.size() && entries[i + 1].event.type == T::PointerUp &&
            entries[i + 1].time == entries[i].time && entries[i + 1].event.position == e.position) {
          out += "tap " + at;
          ++i;
        } else {
          out += "press " + at;
        }
        break;
      case T::PointerUp:
        out += "release";
        break;
      case T::Click:
        out += "click " + e.path;
        break;
      case T::Quit:
        out += "quit";
        break;
      case T::PadButtonDown:
      case T::PadButtonUp:
        out += "padbutton " + std::string(engine::PadButtonName(e.padButton)) +
               (e.type == T::PadButtonDown ? " down" : " up");
        break;
      case T::PadAxis:
        out += "padaxis " + std::string(engine::PadAxisName(e.padAxis)) + " " + engine::FormatFloat(e.axisValue);
        break;
      case T::PadRemoved:
        out += "padremoved";
        break;
      case T::App:
        out += e.app == engine::AppEvent::EnterBackground   ? "background"
               : e.app == engine::AppEvent::EnterForeground ? "foreground"
                                                            : "lowmemory";
        break;
      default:
        std::abort();  // the reader makes no other events
    }
    out += "\n";
  }
  return out;
}

bool Same(const InputEvent& a, const InputEvent& b) {
  return a.type == b.type && a.key == b.key && a.position == b.position && a.path == b.path &&
         a.padButton == b.padButton && a.padAxis == b.padAxis && a.axisValue == b.axisValue &&
         (a.type != T::App || a.app == b.app);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::optional<engine::InputScript> script = engine::InputScript::Parse(text, error);
  if (!script) {
    // Quotes stay short: a long token is cut, never echoed whole.
    if (error.empty() || error.find('\n') != std::string::npos || error.size() > 400) std::abort();
    return 0;
  }
  const std::optional<engine::InputScript> again = engine::InputScript::Parse(Write(script->Entries()), error);
  if (!again || again->Entries().size() != script->Entries().size()) std::abort();
  for (size_t i = 0; i < script->Entries().size(); ++i)
    if (again->Entries()[i].time != script->Entries()[i].time ||
        !Same(again->Entries()[i].event, script->Entries()[i].event))
      std::abort();
  engine::InputState state;
  for (int frame = 0; frame < 64; ++frame) {
    script->Feed(state, frame * 0.25);
    state.Latch();
  }
  return 0;
}
