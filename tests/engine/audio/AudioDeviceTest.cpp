/*
 * Checks what sources do when the audio output is missing, opened on demand, closed under them or
 * refused. AudioDevice holds one output for the whole process, and sources reach it without being
 * given it, so the fixture closes it after each test. A failed opening leaves the output Silent,
 * in which calls are accepted and nothing plays, and that differs from Closed, from which the
 * first sound opens the system output.
 */
#include <gtest/gtest.h>

#include "LoopbackFixture.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

// TearDown runs before the scene member is destroyed, so the sources outlive the output here and
// must cope with that.
class AudioDeviceTest : public ::testing::Test {
protected:
  void TearDown() override { AudioDevice::Close(); }
  Scene scene;
};

TEST_F(AudioDeviceTest, MissingOutputDeviceRunsSilentAfterOneLogLine) {
  LogCapture log;
  EXPECT_FALSE(AudioDevice::OpenSystem("Ridgerun test: no such output device"));
  EXPECT_EQ(AudioDevice::Output(), AudioOutput::Silent);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].text.find("[audio]"), std::string::npos);
  EXPECT_NE(log.Lines()[0].text.find("running silent"), std::string::npos);

  // Everything else goes on quietly: no crash, no further lines, nothing reported playing.
  auto clip = AudioSynth::MakeTone("beep", {});
  auto& source = scene.CreateObject("Speaker").AddComponent<AudioSource>();
  source.SetClip(clip);
  source.SetLoop(true);
  source.Play();
  source.PlayOneShot(clip);
  source.SetVolume(0.5f);
  source.SetPitch(1.2f);
  AudioListener::SetVolume(0.f);
  AudioListener::SetVolume(1.f);
  EXPECT_FALSE(source.IsPlaying());
  source.Stop();
  // Filled with ones so that the zeros below must have been written by Render, which clears the
  // buffer even when it returns false.
  std::vector<float> buffer(64, 1.f);
  EXPECT_FALSE(AudioDevice::Render(buffer));
  EXPECT_EQ(buffer, std::vector<float>(64, 0.f));
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(AudioDeviceTest, FirstSoundOpensTheSystemOutputWhenNothingWasOpened) {
  // Tests run with OpenAL's null backend, which stands in for a sound card.
  AudioDevice::Close();
  ASSERT_EQ(AudioDevice::Output(), AudioOutput::Closed);
  auto& source = scene.CreateObject("Speaker").AddComponent<AudioSource>();
  // Two seconds long, so the sound cannot have ended by the time it is checked.
  source.PlayOneShot(AudioSynth::MakeTone("beep", {.seconds = 2.f}));
  EXPECT_NE(AudioDevice::Output(), AudioOutput::Closed);
  // Holds on a machine without an output too: the output is then Silent and the source must not
  // claim to play.
  EXPECT_EQ(source.IsPlaying(), AudioDevice::Output() == AudioOutput::System);
}

TEST_F(AudioDeviceTest, ClosingWhilePlayingLeavesSourcesHarmlessAndReopeningWorks) {
  ASSERT_TRUE(AudioDevice::OpenLoopback(audiotest::kRate));
  auto clip = AudioSynth::MakeTone("beep", {.seconds = 0.5f}, audiotest::kRate);
  auto& source = scene.CreateObject("Speaker").AddComponent<AudioSource>();
  source.SetClip(clip);
  source.SetLoop(true);
  source.Play();
  ASSERT_TRUE(source.IsPlaying());

  AudioDevice::Close();
  EXPECT_FALSE(source.IsPlaying());
  source.SetVolume(0.4f);
  source.Stop();

  // A new output knows nothing of the old sounds; playing again works on it.
  ASSERT_TRUE(AudioDevice::OpenLoopback(audiotest::kRate));
  // The clip was looping when the output closed, yet it must not resume by itself on the new one.
  EXPECT_FALSE(source.IsPlaying());
  source.Play();
  EXPECT_TRUE(source.IsPlaying());
  std::vector<float> out(2 * 4800);
  ASSERT_TRUE(AudioDevice::Render(out));
  float peak = 0.f;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.05f);
}

TEST_F(AudioDeviceTest, LoopbackRefusesAnUnusableSampleRate) {
  LogCapture log;
  EXPECT_FALSE(AudioDevice::OpenLoopback(100));
  // A refused loopback ends like a missing sound card: Silent, with one log line.
  EXPECT_EQ(AudioDevice::Output(), AudioOutput::Silent);
  EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
