// Feeds arbitrary bytes to the WAV reader: it must refuse or read, never crash or leak. What it
// reads, written back as a plain 16-bit PCM file, must read again to the same sound.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "engine/audio/WavReader.h"

namespace {

void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> Write(const engine::WavData& wav) {
  const uint32_t dataBytes = static_cast<uint32_t>(wav.samples.size() * 2);
  std::vector<uint8_t> out;
  for (char c : {'R', 'I', 'F', 'F'}) out.push_back(static_cast<uint8_t>(c));
  Put(out, 36 + dataBytes, 4);
  for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) out.push_back(static_cast<uint8_t>(c));
  Put(out, 16, 4);
  Put(out, 1, 2);  // PCM
  Put(out, static_cast<uint32_t>(wav.channels), 2);
  Put(out, static_cast<uint32_t>(wav.sampleRateHz), 4);
  Put(out, static_cast<uint32_t>(wav.sampleRateHz * wav.channels * 2), 4);
  Put(out, static_cast<uint32_t>(wav.channels * 2), 2);
  Put(out, 16, 2);
  for (char c : {'d', 'a', 't', 'a'}) out.push_back(static_cast<uint8_t>(c));
  Put(out, dataBytes, 4);
  for (const int16_t s : wav.samples) Put(out, static_cast<uint16_t>(s), 2);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const engine::WavData wav = engine::ReadWav(std::span<const uint8_t>(data, size));
  if (!wav.Ok()) return 0;
  if (wav.channels < 1 || wav.channels > 2 || wav.samples.size() % static_cast<size_t>(wav.channels) != 0) std::abort();
  const std::vector<uint8_t> written = Write(wav);
  const engine::WavData again = engine::ReadWav(written);
  if (!again.Ok() || again.channels != wav.channels || again.sampleRateHz != wav.sampleRateHz ||
      again.samples != wav.samples)
    std::abort();
  return 0;
}
