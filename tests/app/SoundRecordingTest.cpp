// A headless ride recorded with --sound: the file holds exactly the run's length of sound, the
// same run gives the same bytes, and what it holds is the ride (the engine's note climbing as
// the quad gathers speed after "GO").

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/RunRidgerun.h"
#include "support/SoundMeasure.h"

namespace fs = std::filesystem;
using testsupport::ReadAll;
using testsupport::RunResult;
using ScratchDir = testsupport::TempDir;

namespace {

constexpr int kRate = 44100;

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The left channel between `from` and `to` seconds of a 16-bit stereo WAV's bytes.
std::vector<float> Left(const std::string& wav, float from, float to) {
  std::vector<float> out;
  for (size_t frame = static_cast<size_t>(from * kRate); frame < static_cast<size_t>(to * kRate); ++frame) {
    int16_t v = 0;
    std::memcpy(&v, wav.data() + 44 + 4 * frame, 2);
    out.push_back(static_cast<float>(v) / 32768.f);
  }
  return out;
}

TEST(SoundRecording, AHeadlessRideIsRecordedFrameByFrameTheSameEachTime) {
  ScratchDir dir;
  const std::string solution = std::string(RIDGERUN_SOURCE_DIR) + "/content/solutions/QuadCoast/Level1.txt";
  for (const char* file : {"a.wav", "b.wav"}) {
    const RunResult r =
        testsupport::RunRidgerunIn(dir.Path(), {"--edition", "QuadCoast", "--ride", "1", "--headless", "--script",
                                                solution, "--seconds", "8", "--sound", file});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  const std::string a = Bytes(dir / "a.wav");
  // 480 frames of 1/60 s: 352800 sample frames of two 16-bit channels after the 44-byte header.
  ASSERT_EQ(a.size(), 44u + 352800u * 4u);
  EXPECT_EQ(a.compare(0, 4, "RIFF"), 0);
  EXPECT_EQ(a.compare(8, 8, "WAVEfmt "), 0);
  EXPECT_TRUE(a == Bytes(dir / "b.wav")) << "the same run recorded differently";

  // "GO" at 4.5 s; the quad is at about 6 m/s half a second later and at its top speed by 7 s.
  const float pulling = testsupport::PitchHz(Left(a, 4.9f, 5.2f), kRate);
  const float flat = testsupport::PitchHz(Left(a, 6.9f, 7.2f), kRate);
  EXPECT_GT(pulling, 0.f);
  EXPECT_GT(flat, 1.4f * pulling) << "pulling away " << pulling << " Hz, at speed " << flat << " Hz";
  EXPECT_GT(testsupport::Rms(Left(a, 5.f, 7.f)), 0.02f);
}

TEST(SoundRecording, OnlyAHeadlessRunIsRecorded) {
  ScratchDir dir;
  const RunResult r = testsupport::RunRidgerunIn(dir.Path(), {"--ride", "1", "--sound", "a.wav"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--sound records a headless run"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "a.wav"));
}

}  // namespace
