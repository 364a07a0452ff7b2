/*
 * Writes a run's sound to a stereo 16-bit WAV file, mixed in step with the frame times it is
 * given. Open writes a header to hold its place, Frame renders and appends the samples that have
 * fallen due, and Close rewrites the header with the final sizes. The first failure is kept in
 * m_errno: from then on Frame does nothing, and Close leaves the header alone, closes the file and
 * reports the failure.
 */
#include "app/SoundRecorder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <span>

#include "engine/audio/AudioDevice.h"

namespace ridgerun {
namespace {

constexpr int kChannels = 2;
constexpr int kHeaderBytes = 44;
// The longest frame a run takes (a third of a second): buffers this size are made once.
constexpr size_t kMostFrames = SoundRecorder::kRateHz / 3 + 2;

void Put32(unsigned char* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}
// A chunk's four-letter tag (no terminating zero: the header holds just the letters).
void PutTag(unsigned char* at, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(tag[i]);
}
void Put16(unsigned char* at, uint16_t v) {
  at[0] = static_cast<unsigned char>(v);
  at[1] = static_cast<unsigned char>(v >> 8);
}

}  // namespace

SoundRecorder::~SoundRecorder() {
  if (m_file) std::fclose(m_file);
}

bool SoundRecorder::Open(const std::string& path) {
  m_file = std::fopen(path.c_str(), "wb");
  if (!m_file) {
    m_problem = std::strerror(errno);
    return false;
  }
  m_mix.assign(kChannels * kMostFrames, 0.f);
  m_pcm.assign(kChannels * kMostFrames, 0);
  WriteHeader();
  return true;
}

// A frame takes 4 bytes, so 1000 frames give a data size of 4000 and a RIFF size of 4036, which
// leaves out the file's first 8 bytes. Ending at the end of the file lets Frame append.
void SoundRecorder::WriteHeader() {
  const uint32_t dataBytes = m_frames * kChannels * 2;
  unsigned char h[kHeaderBytes];
  PutTag(h, "RIFF");
  Put32(h + 4, 36 + dataBytes);
  PutTag(h + 8, "WAVE");
  PutTag(h + 12, "fmt ");
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // integer samples
  Put16(h + 22, kChannels);
  Put32(h + 24, kRateHz);
  Put32(h + 28, kRateHz * kChannels * 2);
  Put16(h + 32, kChannels * 2);
  Put16(h + 34, 16);
  PutTag(h + 36, "data");
  Put32(h + 40, dataBytes);
  if (std::fseek(m_file, 0, SEEK_SET) != 0 || std::fwrite(h, 1, sizeof h, m_file) != sizeof h ||
      std::fseek(m_file, 0, SEEK_END) != 0)
    m_errno = errno ? errno : EIO;
}

void SoundRecorder::Frame(double seconds) {
  if (!m_file || m_errno) return;
  // The fraction left over is carried on, so rounding does not add up: 735.5 owed gives 735 frames
  // and leaves 0.5. Frames beyond the buffers' size stay owed for later calls.
  m_owed += seconds * kRateHz;
  const size_t frames = std::min(kMostFrames, static_cast<size_t>(std::floor(m_owed)));
  m_owed -= static_cast<double>(frames);
  if (frames == 0) return;
  if ((static_cast<uint64_t>(m_frames) + frames) * kChannels * 2 > 0xFFFFFFFFull - kHeaderBytes) {
    m_errno = EFBIG;  // a WAV file holds at most 4 GB: about six and a half hours
    return;
  }
  const std::span<float> mix(m_mix.data(), kChannels * frames);
  engine::AudioDevice::Render(mix);  // silence when the mixer did not open
  // Clamping first keeps the product within int16_t: 1.5 becomes 32767, and 0.5 becomes 16384.
  for (size_t i = 0; i < mix.size(); ++i)
    m_pcm[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i], -1.f, 1.f) * 32767.f));
  if (std::fwrite(m_pcm.data(), sizeof(int16_t), mix.size(), m_file) != mix.size()) m_errno = errno ? errno : EIO;
  m_frames += static_cast<uint32_t>(frames);
}

bool SoundRecorder::Close() {
  if (!m_file) return m_errno == 0;
  if (!m_errno) WriteHeader();
  if (!m_errno && std::fflush(m_file) != 0) m_errno = errno ? errno : EIO;
  if (std::fclose(m_file) != 0 && !m_errno) m_errno = errno ? errno : EIO;
  m_file = nullptr;
  if (m_errno) m_problem = std::strerror(m_errno);
  return m_errno == 0;
}

}  // namespace ridgerun
