/*
 * Decodes a WAV file held in memory to 16-bit samples, or returns a WavData whose error says why
 * it could not. ReadWav walks the chunks in file order: the fmt chunk fills a Format, which must
 * be accepted before a data chunk can be decoded, and the first data chunk ends the walk. Chunk
 * sizes are compared with the bytes left before a body is read. ReadFormat admits just the sample
 * widths that DecodeSample handles, so the decoding loop needs no checks of its own.
 */
#include "engine/audio/WavReader.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace engine {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMaxSampleRateHz = 384000;

// Builds little-endian values byte by byte, so neither the alignment of p nor the byte order of
// the machine matters.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

struct Format {
  uint16_t tag = 0;  // PCM or float once the extensible header is unwrapped
  int channels = 0;
  int sampleRateHz = 0;
  int blockAlign = 0;
  int bitsPerSample = 0;
};

WavData Fail(std::string reason) {
  WavData out;
  out.error = std::move(reason);
  return out;
}

int16_t FromFloat(double v) {
  if (!(v == v)) return 0;  // NaN
  const double scaled = std::round(v * 32767.0);
  // The limits are applied while the value is still a double, because casting one that does not
  // fit int16_t is undefined. An input of 1.5 scales to 49151 and becomes 32767.
  if (scaled > 32767.0) return 32767;
  if (scaled < -32768.0) return -32768;
  return static_cast<int16_t>(scaled);
}

// One sample of the given container width, reduced to 16 bits by dropping low bits.
int16_t DecodeSample(const uint8_t* p, const Format& f) {
  if (f.tag == kFormatFloat) {
    if (f.bitsPerSample == 32) {
      float v;
      uint32_t bits = U32(p);
      std::memcpy(&v, &bits, sizeof v);
      return FromFloat(v);
    }
    uint64_t bits = static_cast<uint64_t>(U32(p)) | (static_cast<uint64_t>(U32(p + 4)) << 32);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return FromFloat(v);
  }
  switch (f.bitsPerSample) {
    case 8:
      // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and
      // 255 becomes 32512.
      return static_cast<int16_t>((static_cast<int>(p[0]) - 128) * 256);
    case 16:
      return static_cast<int16_t>(U16(p));
    case 24:
      // The lowest byte, p[0], is the one dropped; the upper two already form the signed 16-bit
      // value.
      return static_cast<int16_t>(p[1] | (p[2] << 8));
    default:
      return static_cast<int16_t>(p[2] | (p[3] << 8));  // 32
  }
}

// Returns the reason for a refusal, or nullopt when the format can be decoded. On a refusal f may
// be partly filled and must not be used.
std::optional<std::string> ReadFormat(const uint8_t* p, uint32_t size, Format& f) {
  if (size < 16) return "its fmt chunk is " + std::to_string(size) + " bytes, shorter than the 16 a WAV header needs";
  f.tag = U16(p);
  f.channels = U16(p + 2);
  const uint32_t rate = U32(p + 4);
  f.blockAlign = U16(p + 12);
  f.bitsPerSample = U16(p + 14);
  if (f.tag == kFormatExtensible) {
    if (size < 40) return std::string("its extensible fmt chunk is too short");
    f.tag = U16(p + 24);  // the sub-format GUID starts with the plain format tag
  }
  if (f.tag != kFormatPcm && f.tag != kFormatFloat)
    return "its sample format " + std::to_string(f.tag) + " is not integer PCM or float";
  if (f.channels != 1 && f.channels != 2)
    return "it has " + std::to_string(f.channels) + " channels; only mono and stereo are supported";
  if (rate == 0 || rate > static_cast<uint32_t>(kMaxSampleRateHz))
    return "its sample rate " + std::to_string(rate) + " Hz is outside 1 to 384000 Hz";
  f.sampleRateHz = static_cast<int>(rate);
  const bool intOk = f.tag == kFormatPcm &&
                     (f.bitsPerSample == 8 || f.bitsPerSample == 16 || f.bitsPerSample == 24 || f.bitsPerSample == 32);
  const bool floatOk = f.tag == kFormatFloat && (f.bitsPerSample == 32 || f.bitsPerSample == 64);
  if (!intOk && !floatOk)
    return "it has " + std::to_string(f.bitsPerSample) + "-bit " + (f.tag == kFormatPcm ? "integer" : "float") +
           " samples; use 8, 16, 24 or 32-bit PCM or 32-bit float";
  // Decoding steps by the sample width alone, so blocks with padding would be read at the wrong
  // offsets. The check also makes blockAlign nonzero before ReadWav divides by it. Stereo 16-bit
  // needs 2 * 16 / 8 = 4.
  if (f.blockAlign != f.channels * f.bitsPerSample / 8)
    return "its block size " + std::to_string(f.blockAlign) + " does not match " + std::to_string(f.channels) +
           " channels of " + std::to_string(f.bitsPerSample) + " bits";
  return std::nullopt;
}

}  // namespace

WavData ReadWav(std::span<const uint8_t> bytes) {
  const uint8_t* data = bytes.data();
  const size_t size = bytes.size();
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    return Fail("it is not a RIFF/WAVE file");

  Format format;
  bool haveFormat = false;
  size_t pos = 12;
  // Chunks are walked within the bytes actually present; the RIFF size field is often wrong.
  while (pos + 8 <= size) {
    const uint8_t* header = data + pos;
    const uint32_t chunkSize = U32(header + 4);
    const size_t bodyStart = pos + 8;
    // Cannot wrap, since the loop condition guarantees the 8 header bytes. Comparing sizes with
    // this remainder avoids adding an untested chunkSize to a position.
    const size_t available = size - bodyStart;
    if (std::memcmp(header, "fmt ", 4) == 0) {
      if (chunkSize > available) return Fail("it ends inside its fmt chunk (the file is truncated)");
      if (auto reason = ReadFormat(data + bodyStart, chunkSize, format)) return Fail(*reason);
      haveFormat = true;
    } else if (std::memcmp(header, "data", 4) == 0) {
      if (!haveFormat) return Fail("its data chunk comes before the fmt chunk");
      if (chunkSize > available) return Fail("it ends inside its data chunk (the file is truncated)");
      // Rounds down, so an incomplete last frame is dropped: 10 bytes in blocks of 4 give 2
      // frames.
      const size_t frames = chunkSize / static_cast<size_t>(format.blockAlign);
      if (frames == 0) return Fail("it holds no sound data");
      WavData out;
      out.channels = format.channels;
      out.sampleRateHz = format.sampleRateHz;
      const size_t count = frames * static_cast<size_t>(format.channels);
      const size_t stride = static_cast<size_t>(format.bitsPerSample / 8);
      out.samples.resize(count);
      const uint8_t* in = data + bodyStart;
      // The last read stays inside the chunk, because count * stride equals frames * blockAlign,
      // which is at most chunkSize.
      for (size_t i = 0; i < count; ++i) out.samples[i] = DecodeSample(in + i * stride, format);
      return out;
    }
    // Skip any other chunk (LIST, fact, cue ...); bodies are padded to an even length.
    const size_t skip = static_cast<size_t>(chunkSize) + (chunkSize & 1u);
    // A 5-byte chunk skips 6 bytes. A skip past the end stops the search, and the error below then
    // names the chunk that was not found.
    if (skip > available) break;
    pos = bodyStart + skip;
  }
  return Fail(haveFormat ? "it has no data chunk" : "it has no fmt chunk");
}

}  // namespace engine
