// Feeds arbitrary text to the input-script reader: it reads or refuses, never crashes, and a
// refusal is one short line however long the offending text. A script that reads is fed to an
// input state frame by frame, as a run does.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/input/Input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::optional<engine::InputScript> script = engine::InputScript::Parse(text, error);
  if (!script) {
    // Quotes stay short: a long token is cut, never echoed whole.
    if (error.empty() || error.find('\n') != std::string::npos || error.size() > 400) std::abort();
    return 0;
  }
  engine::InputState state;
  for (int frame = 0; frame < 64; ++frame) {
    script->Feed(state, frame * 0.25);
    state.Latch();
  }
  return 0;
}
