// Feeds arbitrary bytes to the recording reader. Its two readers (simdjson, and RapidJSON for
// failures) must agree where both read; whatever reads must write and read back to the same recording, and the
// written text must not change on a second pass. The vector text reader gets the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/ghost/RecordingText.h"
#include "game/ghost/VectorText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  game::RecordingTextError error;
  const std::optional<game::Recording> recording = game::TextToRecording(text, &error);
  // Each reader refuses a few texts the other takes (simdjson a lone escaped low surrogate,
  // RapidJSON a zero with a huge exponent such as 0e420); where both read, they must agree.
  const std::optional<game::Recording> second = game::TextToRecordingWithPosition(text);
  if (recording && second && !(*recording == *second)) std::abort();
  if (recording) {
    const std::string written = game::RecordingToText(*recording);
    const std::optional<game::Recording> again = game::TextToRecording(written);
    if (!again || !(*again == *recording)) std::abort();
    if (game::RecordingToText(*again) != written) std::abort();
  } else if (error.message.empty() || error.offset > size) {
    std::abort();
  }

  const engine::Vector3 v = game::TextToVector(text);
  const engine::Vector3 back = game::TextToVector(game::VectorToText(v));
  if (v.IsFinite() && !(back == v) && !engine::Vector3::Approximately(back, v, 1e-6f * (1.f + v.Magnitude())))
    std::abort();
  return 0;
}
