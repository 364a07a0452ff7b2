#pragma once
// `--sound FILE` on a headless run: everything the game plays, mixed by OpenAL's loopback mixer
// frame by frame, exactly each frame's length of sound, so that the recording keeps the run's
// clock and the same run always gives the same file. Written as a 16-bit stereo WAV at 44100 Hz
// (about 10 MB a minute of the run's unscaled time).

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ridgerun {

class SoundRecorder {
public:
  static constexpr int kRateHz = 44100;

  SoundRecorder() = default;
  ~SoundRecorder();
  SoundRecorder(const SoundRecorder&) = delete;
  SoundRecorder& operator=(const SoundRecorder&) = delete;

  /// Creates or empties the file. False with Problem() set when it cannot be opened for writing.
  bool Open(const std::string& path);
  bool IsOpen() const { return m_file != nullptr; }
  /// Mixes and writes the sound of a frame `seconds` long (the fractions of a sample carry over).
  void Frame(double seconds);
  /// Fills in the header's lengths and closes; false with Problem() set when any write failed.
  bool Close();
  /// Why the file failed ("No space left on device").
  const std::string& Problem() const { return m_problem; }

private:
  void WriteHeader();

  std::FILE* m_file = nullptr;
  int m_errno = 0;
  std::string m_problem;
  double m_owed = 0.0;  // samples of time not yet rendered
  uint32_t m_frames = 0;
  std::vector<float> m_mix;
  std::vector<int16_t> m_pcm;
};

}  // namespace ridgerun
