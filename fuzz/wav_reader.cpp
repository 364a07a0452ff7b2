// Feeds arbitrary bytes to the WAV reader: it must refuse or read, never crash or leak.

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/audio/WavReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const engine::WavData wav = engine::ReadWav(std::span<const uint8_t>(data, size));
  (void)wav;
  return 0;
}
