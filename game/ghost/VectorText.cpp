/*
 * Converts vectors to and from comma-joined text, writing through one stack buffer and reading in
 * a single left-to-right scan.
 */
#include "game/ghost/VectorText.h"

#include <optional>

#include "game/ghost/NumberForms.h"

namespace game {

std::string VectorToText(engine::Vector3 v) {
  char buf[3 * kNumberFormMaxChars + 2];
  size_t n = FormatVectorComponent(v.x, buf);
  buf[n++] = ',';
  n += FormatVectorComponent(v.y, buf + n);
  buf[n++] = ',';
  n += FormatVectorComponent(v.z, buf + n);
  return std::string(buf, n);
}

engine::Vector3 TextToVector(std::string_view text) {
  float parts[3];
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t comma = text.find(',', start);
    // A comma must follow parts 0 and 1 and be absent after part 2: "1,2" fails at i = 1,
    // "1,2,3,4" at i = 2.
    if ((i < 2) != (comma != std::string_view::npos)) return engine::Vector3::Zero();  // not three parts
    const std::string_view part = text.substr(start, i < 2 ? comma - start : std::string_view::npos);
    const std::optional<float> v = ParseVectorComponent(part);
    if (!v) return engine::Vector3::Zero();
    parts[i] = *v;
    start = comma + 1;
  }
  return {parts[0], parts[1], parts[2]};
}

}  // namespace game
