/*
 * Builds WAV files byte by byte and checks that they are decoded to 16-bit samples or refused with
 * a reason. The helpers nest: the byte writers fill chunks and Riff wraps the chunks into a file,
 * so a case can spoil one field and keep the rest valid. The later tests write such files to disk
 * and load them through AudioClip and AudioClipLibrary. The library's names and clips are shared
 * by the process, so they are cleared after each test that uses them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/WavReader.h"

using namespace engine;

namespace {

// Low byte first, as WAV stores its numbers: 0x1234 becomes 34 12. Bits above the lowest 16 are
// dropped.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// The low half goes first, so 8000, which is 0x1F40, becomes 40 1F 00 00.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// Copies exactly four characters, so a tag needs its padding: "fmt " ends with a space.
void PutTag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// The fields of a fmt chunk, written as given so that broken headers can be built too.
struct Fmt {
  // 1 is integer PCM and 3 is float. With the other defaults this describes a valid 16-bit mono
  // file, so a case needs to name just the fields it changes.
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 8000;
  uint16_t bits = 16;
  int blockAlign = -1;      // -1: channels x bits / 8
  bool extensible = false;  // wrap `tag` in the extensible header
};

std::vector<uint8_t> FmtChunk(const Fmt& f) {
  std::vector<uint8_t> b;
  PutTag(b, "fmt ");
  // The plain body is 16 bytes. The extensible one adds a 2-byte size field and the 22 bytes it
  // announces, which makes 40.
  Put32(b, f.extensible ? 40 : 16);
  // Bytes per frame: 2 channels x 16 bits / 8 = 4. The division drops remainders, so 12-bit mono
  // would give 1; that case passes 2 itself, which leaves the bit depth as its one oddity.
  const uint16_t align =
      f.blockAlign >= 0 ? static_cast<uint16_t>(f.blockAlign) : static_cast<uint16_t>(f.channels * f.bits / 8);
  // 0xFFFE marks the extensible header, and the real format tag then moves into the sub-format
  // below.
  Put16(b, f.extensible ? 0xFFFE : f.tag);
  Put16(b, f.channels);
  Put32(b, f.rate);
  // Follows the block size, even a wrong one: a blockAlign of 3 at 8000 Hz gives 24000 bytes a
  // second, so the two fields still agree with each other.
  Put32(b, f.rate * align);
  Put16(b, align);
  Put16(b, f.bits);
  if (f.extensible) {
    Put16(b, 22);      // extension size
    Put16(b, f.bits);  // valid bits
    Put32(b, 0);       // channel mask
    Put16(b, f.tag);   // sub-format GUID: the plain tag, then the standard suffix
    const uint8_t suffix[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    b.insert(b.end(), suffix, suffix + 14);
  }
  return b;
}

// Writes tag, size and body. `declared` replaces the true size to imitate a file that was cut
// short; its default, all bits set, means the real size.
std::vector<uint8_t> Chunk(const char* tag, const std::vector<uint8_t>& body, uint32_t declared = ~0u) {
  std::vector<uint8_t> b;
  PutTag(b, tag);
  Put32(b, declared == ~0u ? static_cast<uint32_t>(body.size()) : declared);
  b.insert(b.end(), body.begin(), body.end());
  // RIFF chunks start at even offsets, so an odd body is followed by a zero byte that the chunk's
  // size does not count.
  if (body.size() % 2) b.push_back(0);
  return b;
}

std::vector<uint8_t> Riff(std::initializer_list<std::vector<uint8_t>> chunks) {
  std::vector<uint8_t> body;
  PutTag(body, "WAVE");
  for (const auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
  std::vector<uint8_t> b;
  PutTag(b, "RIFF");
  // The size counts the "WAVE" tag and the chunks but not the 8 bytes before them, so Riff({}) is
  // 12 bytes long and declares 4.
  Put32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// Takes ints so that numbers and character literals can be mixed in one list; each keeps its
// lowest 8 bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> b;
  for (int v : values) b.push_back(static_cast<uint8_t>(v));
  return b;
}

std::vector<uint8_t> Floats32(std::initializer_list<float> values) {
  std::vector<uint8_t> b;
  for (float v : values) {
    uint32_t bits;
    // Copies the bit pattern without converting the value; Put32 then stores it low byte first
    // whatever the machine's own byte order.
    std::memcpy(&bits, &v, 4);
    Put32(b, bits);
  }
  return b;
}

TEST(WavReaderTest, DecodesEverySupportedSampleFormatToSixteenBits) {
  struct Case {
    const char* name;
    Fmt fmt;
    std::vector<uint8_t> data;
    std::vector<int16_t> expected;
  };
  // 8-bit samples are centred on 0x80, so 0xFF gives 127 x 256 and 0x00 gives -32768. Wider
  // integers keep their top 16 bits: AB 34 12 is 0x1234AB and becomes 0x1234. Floats are clipped
  // to one and scaled by 32767, so 0.5 gives 16383.5, rounded to 16384. In the partial case, 6
  // bytes hold one 4-byte stereo frame and the 2 bytes left over are dropped.
  const Case cases[] = {
      {"8-bit unsigned", {.bits = 8}, Bytes({0x80, 0xFF, 0x00}), {0, 127 * 256, -32768}},
      {"16-bit", {.bits = 16}, Bytes({0x34, 0x12, 0x00, 0x80}), {0x1234, -32768}},
      {"24-bit keeps the top bits", {.bits = 24}, Bytes({0xAB, 0x34, 0x12, 0xFF, 0xFF, 0xFF}), {0x1234, -1}},
      {"32-bit integer", {.bits = 32}, Bytes({0, 0, 0x34, 0x12, 0, 0, 0, 0x80}), {0x1234, -32768}},
      {"32-bit float, clipped", {.tag = 3, .bits = 32}, Floats32({0.5f, -1.f, 2.f}), {16384, -32767, 32767}},
      {"extensible 16-bit", {.tag = 1, .bits = 16, .extensible = true}, Bytes({0x34, 0x12}), {0x1234}},
      {"stereo keeps interleaving", {.channels = 2, .bits = 16}, Bytes({1, 0, 2, 0, 3, 0, 4, 0}), {1, 2, 3, 4}},
      {"partial last frame dropped", {.channels = 2, .bits = 16}, Bytes({1, 0, 2, 0, 3, 0}), {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WavData wav = ReadWav(Riff({FmtChunk(c.fmt), Chunk("data", c.data)}));
    ASSERT_TRUE(wav.Ok()) << wav.error;
    EXPECT_EQ(wav.channels, c.fmt.channels);
    EXPECT_EQ(wav.sampleRateHz, 8000);
    EXPECT_EQ(wav.samples, c.expected);
  }
}

TEST(WavReaderTest, SkipsOtherChunksIncludingOddSizedOnes) {
  // The LIST body has 3 bytes and one of padding. A reader that skipped just 3 would look for the
  // fmt chunk one byte too early and miss it.
  const WavData wav = ReadWav(Riff({Chunk("LIST", Bytes({1, 2, 3})), FmtChunk({}), Chunk("fact", Bytes({0, 0, 0, 0})),
                                    Chunk("data", Bytes({5, 0}))}));
  ASSERT_TRUE(wav.Ok()) << wav.error;
  EXPECT_EQ(wav.samples, std::vector<int16_t>{5});
}

TEST(WavReaderTest, RefusesBrokenOrUnsupportedFilesWithAReason) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reasonContains;
  };
  const auto pcm = Bytes({0, 0, 0, 0});
  // Nearly every case spoils one thing in an otherwise valid file, so the reason can be matched to
  // it. "truncated data", for example, declares 400 bytes where 4 follow.
  const Case cases[] = {
      {"empty", {}, "not a RIFF/WAVE"},
      {"other RIFF type",
       [] {
         auto b = Riff({});
         // Offset 8 is the file's type, after the "RIFF" tag and the 4-byte size.
         std::memcpy(b.data() + 8, "AVI ", 4);
         return b;
       }(),
       "not a RIFF/WAVE"},
      {"no fmt", Riff({Chunk("LIST", pcm)}), "no fmt chunk"},
      {"no data", Riff({FmtChunk({})}), "no data chunk"},
      {"data before fmt", Riff({Chunk("data", pcm), FmtChunk({})}), "before the fmt chunk"},
      {"truncated data", Riff({FmtChunk({}), Chunk("data", pcm, 400)}), "truncated"},
      {"empty data", Riff({FmtChunk({}), Chunk("data", {})}), "no sound data"},
      {"ADPCM", Riff({FmtChunk({.tag = 2, .bits = 4}), Chunk("data", pcm)}), "not integer PCM or float"},
      {"six channels", Riff({FmtChunk({.channels = 6}), Chunk("data", pcm)}), "6 channels"},
      {"12-bit", Riff({FmtChunk({.bits = 12, .blockAlign = 2}), Chunk("data", pcm)}), "12-bit"},
      {"zero rate", Riff({FmtChunk({.rate = 0}), Chunk("data", pcm)}), "sample rate 0"},
      {"block size lies", Riff({FmtChunk({.blockAlign = 3}), Chunk("data", pcm)}), "block size 3"},
      {"short fmt", Riff({Chunk("fmt ", Bytes({1, 0, 1, 0})), Chunk("data", pcm)}), "shorter than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WavData wav = ReadWav(c.bytes);
    EXPECT_FALSE(wav.Ok());
    EXPECT_NE(wav.error.find(c.reasonContains), std::string::npos) << wav.error;
    // A refused file must hand over no samples, not even those decoded before the fault was found.
    EXPECT_TRUE(wav.samples.empty());
  }
}

class ClipFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Lies in the build tree and is not removed afterwards; later runs write over the same files.
    dir = std::filesystem::path(RIDGERUN_BINARY_DIR) / "test-output" / "audio-clips";
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { AudioClipLibrary::Clear(); }
  void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // Binary mode keeps the bytes as they are, since text mode would change line-break bytes on
    // some platforms. The temporary stream closes here, so the file can be read at once.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::filesystem::path dir;
};

TEST_F(ClipFileTest, LoadWavNamesTheClipAfterTheFileAndTheErrorAfterThePath) {
  Write(dir / "click.wav",
        Riff({FmtChunk({.channels = 2, .rate = 22050}), Chunk("data", Bytes({1, 0, 2, 0, 3, 0, 4, 0}))}));
  AudioClipResult good = AudioClip::LoadWav(dir / "click.wav");
  ASSERT_TRUE(good) << good.error;
  EXPECT_EQ(good.clip->Name(), "click");
  EXPECT_EQ(good.clip->Channels(), 2);
  // 8 bytes of 16-bit stereo are two frames; the length counts frames, not the four single
  // samples.
  EXPECT_EQ(good.clip->FrameCount(), 2);
  EXPECT_FLOAT_EQ(good.clip->LengthSeconds(), 2.f / 22050.f);

  // The loop below covers both failures: a file that ends after its first tag, and one that no
  // test writes.
  Write(dir / "broken.wav", Bytes({'R', 'I', 'F', 'F'}));
  for (const auto& path : {dir / "broken.wav", dir / "missing.wav"}) {
    SCOPED_TRACE(path.string());
    AudioClipResult bad = AudioClip::LoadWav(path);
    EXPECT_FALSE(bad);
    EXPECT_NE(bad.error.find(path.string()), std::string::npos) << bad.error;
  }
}

TEST_F(ClipFileTest, LibraryResolvesRegisteredNamesFirstThenFilesOnce) {
  Write(dir / "boost.wav", Riff({FmtChunk({}), Chunk("data", Bytes({7, 0}))}));
  // Has three samples where boost.wav has one, and shares its name, so a mix-up between the
  // registered clip and the file would show.
  auto registered = AudioClip::Create("boost", {1, 2, 3}, 1, 8000);
  AudioClipLibrary::Register("synth/boost", registered);

  EXPECT_EQ(AudioClipLibrary::Resolve("synth/boost", dir).clip, registered);
  AudioClipResult first = AudioClipLibrary::Resolve("boost.wav", dir);
  ASSERT_TRUE(first) << first.error;
  EXPECT_EQ(first.clip->Samples(), std::vector<int16_t>{7});
  // No test creates a folder "sub", so the path has to be reduced to boost.wav before it is looked
  // up. Getting the same pointer shows that the file was not loaded a second time.
  EXPECT_EQ(AudioClipLibrary::Resolve("./sub/../boost.wav", dir).clip, first.clip) << "one clip per file";

  AudioClipResult missing = AudioClipLibrary::Resolve("nope.wav", dir);
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.find("nope.wav"), std::string::npos);

  // Registering null under a name removes it.
  AudioClipLibrary::Register("synth/boost", nullptr);
  EXPECT_EQ(AudioClipLibrary::Find("synth/boost"), nullptr);
}

TEST(AudioClipTest, CreateRefusesImpossibleShapes) {
  struct Case {
    const char* name;
    std::vector<int16_t> samples;
    int channels, rate;
  };
  // Each row has one fault. Three samples would fill a frame of three channels, so there the
  // channel count itself is refused; in two channels the same samples make one and a half frames.
  const Case cases[] = {
      {"no samples", {}, 1, 8000},
      {"three channels", {1, 2, 3}, 3, 8000},
      {"half a stereo frame", {1, 2, 3}, 2, 8000},
      {"zero rate", {1}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AudioClip::Create("bad", c.samples, c.channels, c.rate), nullptr);
  }
  EXPECT_NE(AudioClip::Create("ok", {1, 2}, 2, 8000), nullptr);
}

}  // namespace
