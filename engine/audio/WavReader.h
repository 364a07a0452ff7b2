#pragma once
// Reading RIFF/WAVE sound files into 16-bit samples. Accepts integer PCM of 8, 16, 24 or 32 bits
// and 32- or 64-bit float, plain or in the extensible header, mono or stereo. Everything else is
// refused with a reason a content author can act on.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// What ReadWav found: samples interleaved by channel, or an error.
struct WavData {
  int channels = 0;              ///< 1 or 2
  int sampleRateHz = 0;          ///< frames per second, 1 to 384000
  std::vector<int16_t> samples;  ///< interleaved, channels x frames values
  std::string error;             ///< empty on success: why the bytes are not a usable WAV file

  bool Ok() const { return error.empty(); }
};

/// Decodes a whole WAV file held in memory. Never throws; bad or truncated input gives `error`.
[[nodiscard]] WavData ReadWav(std::span<const uint8_t> bytes);

}  // namespace engine
