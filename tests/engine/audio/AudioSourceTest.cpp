/*
 * Plays generated sine clips through audio sources, renders the mixer's output in steps and judges
 * the result by its loudness and frequency. Time passes for the sounds only when a test calls
 * Render, so each Render moves every playing sound forward, and a discarded one serves to let a
 * change settle before the next is measured. Levels are mostly compared with a reference rendered
 * in the same test. The master volume and the channel volumes are set through static calls, not on
 * a source, so they reach beyond the source under test and have to be put back.
 */
#include <gtest/gtest.h>

#include <limits>

#include "LoopbackFixture.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/core/Log.h"
#include "engine/scene/ObjectStore.h"

using namespace engine;
using audiotest::LoopbackTest;

namespace {

// Output below this RMS counts as silence; a 0.5-peak sine mixes to about 0.25 RMS.
constexpr float kSilent = 1e-4f;

using AudioSourceTest = LoopbackTest;

TEST_F(AudioSourceTest, OneShotSoundsOnlyWhileItsClipLasts) {
  AudioSource& source = MakeSource();
  EXPECT_LT(Render(0.1f).Rms(0.f, 0.1f), kSilent) << "nothing was played yet";

  source.PlayOneShot(Sine(440.f, 0.25f));
  EXPECT_TRUE(source.IsPlaying());
  const auto out = Render(0.5f);
  // The window stays inside the clip's 0.25 s, leaving out the very start and end, where the level
  // may still be changing.
  EXPECT_GT(out.Rms(0.03f, 0.22f), 0.1f) << "the clip sounds for its 0.25 s";
  EXPECT_LT(out.Rms(0.3f, 0.5f), kSilent) << "and then stops";
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, LoopingClipSoundsUntilStoppedAndPlainClipEnds) {
  struct Case {
    bool loop;
    bool soundsAfterClipEnd;
  };
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.loop ? "looping" : "not looping");
    // Each case gets a new source in the same scene; the one before it has been stopped and
    // rendered to silence, so it adds nothing here.
    AudioSource& source = MakeSource();
    source.SetClip(Sine(440.f, 0.1f));
    source.SetLoop(c.loop);
    source.Play();
    // One second is ten times the clip's 0.1 s, so sound in the last 0.2 s can only come from
    // looping.
    const auto out = Render(1.f);
    EXPECT_GT(out.Rms(0.01f, 0.08f), 0.1f);
    EXPECT_EQ(out.Rms(0.8f, 1.f) > 0.1f, c.soundsAfterClipEnd);
    EXPECT_EQ(source.IsPlaying(), c.soundsAfterClipEnd);

    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    Render(0.05f);  // the mixer fades a stopped sound out over a few milliseconds
    EXPECT_LT(Render(0.2f).Rms(0.f, 0.2f), kSilent);
  }
}

TEST_F(AudioSourceTest, HigherPitchGivesProportionallyHigherFrequency) {
  AudioSource& source = MakeSource();
  source.SetClip(Sine(440.f, 0.5f));
  source.SetLoop(true);
  source.Play();
  // Pitch changes apply to the clip already playing, as the vehicle's engine sound needs.
  for (const float pitch : {1.f, 1.25f, 1.5f, 2.f}) {
    SCOPED_TRACE(pitch);
    source.SetPitch(pitch);
    // Discarded, so that the measurement starts after the new pitch has taken effect.
    Render(0.05f);
    const float hz = Render(0.4f).FrequencyHz(0.f, 0.4f);
    // One percent either way: at pitch 1.25 the tone must lie within 5.5 Hz of 550 Hz.
    EXPECT_NEAR(hz, 440.f * pitch, 440.f * pitch * 0.01f);
  }
}

// A mixer's factors lie on top of the source's own volume and pitch: what is heard changes,
// what the fields read back does not, and a one-shot's own rate multiplies in.
TEST_F(AudioSourceTest, MixFactorsScaleWhatIsHeardAndLeaveTheFieldsAlone) {
  AudioSource& source = MakeSource();
  source.SetClip(Sine(220.f, 0.5f));
  source.SetLoop(true);
  source.SetPitch(1.5f);
  source.SetVolume(0.8f);
  source.Play();
  Render(0.05f);
  // The reference for the levels below, taken with the source's own volume of 0.8 already in it,
  // so each case's expected level is just its gain.
  const audiotest::Signal plain = Render(0.4f);
  struct Case {
    float gain, rate, expectedHz, expectedLevel;
  };
  // The source alone sounds at 220 × 1.5 = 330 Hz, so rate 2 gives 660 Hz and rate 0.5 gives 165
  // Hz. The expected 0 Hz of the silent case skips the frequency check, as silence has no tone to
  // measure.
  for (const Case& c : {Case{1.f, 2.f, 660.f, 1.f}, Case{0.5f, 0.5f, 165.f, 0.5f}, Case{0.f, 1.f, 0.f, 0.f}}) {
    SCOPED_TRACE(testing::Message() << "gain " << c.gain << ", rate " << c.rate);
    source.SetMix(c.gain, c.rate);
    Render(0.05f);
    const audiotest::Signal s = Render(0.4f);
    if (c.expectedHz > 0.f) EXPECT_NEAR(s.FrequencyHz(0.f, 0.4f), c.expectedHz, c.expectedHz * 0.01f);
    EXPECT_NEAR(s.Rms(0.f, 0.4f), c.expectedLevel * plain.Rms(0.f, 0.4f), 0.01f);
    EXPECT_EQ(source.Pitch(), 1.5f);
    EXPECT_EQ(source.Volume(), 0.8f);
  }
  source.Stop();
  // The mix and the pitch go back to 1 so that only the shot's own rate is left: 440 × 1.25 = 550
  // Hz.
  source.SetMix(1.f, 1.f);
  source.SetPitch(1.f);
  source.PlayOneShot(Sine(440.f, 0.3f), 1.f, 1.25f);
  EXPECT_NEAR(Render(0.2f).FrequencyHz(0.02f, 0.18f), 550.f, 5.5f);
}

TEST_F(AudioSourceTest, SourceVolumeShotScaleAndMasterVolumeMultiply) {
  struct Case {
    float sourceVolume, shotScale, master, expectedRatio;
  };
  // The first case has every factor at 1 and supplies the reference level, so it must stay first.
  // The last one leaves the master volume at 0, which the fixture's TearDown sets back to 1.
  const Case cases[] = {
      {1.f, 1.f, 1.f, 1.f},     {0.5f, 1.f, 1.f, 0.5f}, {1.f, 0.5f, 1.f, 0.5f},
      {0.5f, 0.5f, 1.f, 0.25f}, {1.f, 1.f, 0.5f, 0.5f}, {1.f, 1.f, 0.f, 0.f},
  };
  const auto clip = Sine(440.f, 0.3f);
  float reference = 0.f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "source " << c.sourceVolume << ", shot " << c.shotScale << ", master "
                                    << c.master);
    // Set the master volume and let its ramp settle before the sound starts.
    AudioListener::SetVolume(c.master);
    Render(0.1f);
    AudioSource& source = MakeSource();
    source.SetVolume(c.sourceVolume);
    source.PlayOneShot(clip, c.shotScale);
    // Rendering 0.4 s outlasts the 0.3 s clip, so no shot runs on into the next case.
    const float rms = Render(0.4f).Rms(0.05f, 0.25f);
    if (reference == 0.f) reference = rms;
    EXPECT_NEAR(rms / reference, c.expectedRatio, 0.02f);
  }
}

TEST_F(AudioSourceTest, MasterVolumeZeroSilencesWhatIsPlayingAndOneRestoresIt) {
  AudioSource& source = MakeSource();
  source.SetClip(Sine(440.f, 0.2f));
  source.SetLoop(true);
  source.Play();
  const float loud = Render(0.2f).Rms(0.05f, 0.2f);
  ASSERT_GT(loud, 0.1f);

  AudioListener::SetVolume(0.f);
  EXPECT_EQ(AudioListener::Volume(), 0.f);
  // Lets the master volume's ramp finish, so that the silence check does not catch the end of the
  // fade.
  Render(0.1f);
  EXPECT_LT(Render(0.3f).Rms(0.f, 0.3f), kSilent);
  EXPECT_TRUE(source.IsPlaying()) << "muted, not stopped";

  AudioListener::SetVolume(1.f);
  Render(0.1f);
  EXPECT_NEAR(Render(0.2f).Rms(0.f, 0.2f), loud, loud * 0.05f);
}

TEST_F(AudioSourceTest, EachChannelsVolumeAppliesToItsOwnSoundsOnly) {
  AudioSource& music = MakeSource("Music");
  music.SetClip(Sine(440.f, 0.2f));
  music.SetLoop(true);
  music.Play();
  music.SetChannel(AudioChannel::Music);  // while playing: applies at once
  const float loud = Render(0.2f).Rms(0.05f, 0.2f);
  ASSERT_GT(loud, 0.1f);
  AudioDevice::SetChannelVolume(AudioChannel::Effects, 0.f);
  Render(0.1f);
  EXPECT_NEAR(Render(0.2f).Rms(0.f, 0.2f), loud, loud * 0.05f) << "the effects volume leaves music alone";
  AudioDevice::SetChannelVolume(AudioChannel::Music, 0.5f);
  Render(0.1f);
  EXPECT_NEAR(Render(0.2f).Rms(0.f, 0.2f), loud * 0.5f, loud * 0.05f);
  // An effect played now is silent; a change of the source's own volume keeps the channel's.
  AudioSource& effect = MakeSource("Effect");
  effect.PlayOneShot(Sine(660.f, 0.3f));
  music.SetVolume(0.5f);
  Render(0.1f);
  // The music is halved twice, by its channel and by its own volume: 0.5 × 0.5 = 0.25. The
  // effect's 0.3 s are not over yet, so it would raise this level if it could be heard.
  EXPECT_NEAR(Render(0.1f).Rms(0.f, 0.1f), loud * 0.25f, loud * 0.05f);
  // The fixture resets only the master volume, so the test puts the channel volumes back itself.
  AudioDevice::SetChannelVolume(AudioChannel::Music, 1.f);
  AudioDevice::SetChannelVolume(AudioChannel::Effects, 1.f);
}

TEST_F(AudioSourceTest, OneShotsOverlapWhilePlayRestarts) {
  const auto clip = Sine(440.f, 0.3f);
  AudioSource& single = MakeSource("Single");
  single.PlayOneShot(clip);
  const float one = Render(0.4f).Rms(0.05f, 0.25f);

  // Two one-shots started together add up in phase: twice the amplitude.
  AudioSource& shots = MakeSource("Shots");
  // At half volume the two shots together should match one shot at full volume: 0.5 + 0.5 = 1. No
  // Render may come between the two calls, or they would no longer be in phase.
  shots.SetVolume(0.5f);
  shots.PlayOneShot(clip);
  shots.PlayOneShot(clip);
  EXPECT_NEAR(Render(0.4f).Rms(0.05f, 0.25f), one, one * 0.02f);

  // Play twice restarts the one clip instead of layering it.
  AudioSource& player = MakeSource("Player");
  player.SetClip(clip);
  player.Play();
  player.Play();
  // Had the second Play added a layer, this would be twice `one`.
  EXPECT_NEAR(Render(0.4f).Rms(0.05f, 0.25f), one, one * 0.02f);

  // A one-shot over a playing clip keeps both.
  player.Play();
  player.PlayOneShot(clip);
  // Two peaks of 0.5 in phase reach 1.0, just full scale, so the sum can double without being
  // clipped.
  EXPECT_NEAR(Render(0.4f).Rms(0.05f, 0.25f), 2.f * one, one * 0.04f);
}

TEST_F(AudioSourceTest, MoreOneShotsThanVoicesCutTheOldest) {
  AudioSource& looping = MakeSource("Loop");
  looping.SetClip(Sine(220.f, 0.2f));
  looping.SetLoop(true);
  looping.Play();
  AudioSource& source = MakeSource("Shots");
  source.SetVolume(0.01f);
  const auto clip = Sine(440.f, 1.f);
  // Nothing is rendered inside the loop and the clip lasts 1 s, so no shot ends by itself; the
  // last ones must take their voices from older shots, and not from the looping source.
  for (int i = 0; i < AudioDevice::kMaxVoices + 10; ++i) source.PlayOneShot(clip);
  EXPECT_TRUE(looping.IsPlaying()) << "a playing clip is never cut for a one-shot";
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_GT(Render(0.2f).Rms(0.05f, 0.2f), 0.1f);
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsTheClipWhenTheSourceIsCreated) {
  const auto clip = Sine(440.f, 0.2f);
  for (const bool playOnAwake : {true, false}) {
    SCOPED_TRACE(playOnAwake);
    // Fields are set before creation, as the content loader does.
    Template speaker("Speaker");
    // This component belongs to a template and not to the scene, so setting its fields must not
    // start anything. Only the copy made by Instantiate may play.
    auto& original = speaker.Root().AddComponent<AudioSource>();
    original.SetClip(clip);
    original.SetLoop(true);
    original.SetPlayOnAwake(playOnAwake);
    EXPECT_FALSE(original.IsPlaying()) << "a template never plays";

    GameObject& copy = scene.Instantiate(speaker.Root());
    auto* source = copy.GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->Clip(), clip);
    EXPECT_EQ(source->IsPlaying(), playOnAwake);
    EXPECT_EQ(Render(0.2f).Rms(0.05f, 0.2f) > 0.1f, playOnAwake);
    // The looping copy has to go before the next case, which expects silence.
    scene.DestroyImmediate(copy);
  }
}

TEST_F(AudioSourceTest, DisablingOrDestroyingTheSourceStopsItsSounds) {
  const auto clip = Sine(440.f, 0.2f);
  struct Case {
    const char* name;
    // A plain function pointer is enough, as the lambdas below capture nothing and get the scene
    // and source as arguments.
    void (*end)(Scene&, AudioSource&);
  };
  const Case cases[] = {
      {"component disabled", [](Scene&, AudioSource& s) { s.SetEnabled(false); }},
      {"object deactivated", [](Scene&, AudioSource& s) { s.GetGameObject().SetActive(false); }},
      {"object destroyed", [](Scene& scene, AudioSource& s) { scene.DestroyImmediate(s.GetGameObject()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioSource& source = MakeSource();
    source.SetClip(clip);
    source.SetLoop(true);
    source.Play();
    // A looping clip and a one-shot run together, so both kinds of sound have to end with the
    // source.
    source.PlayOneShot(clip);
    ASSERT_GT(Render(0.1f).Rms(0.02f, 0.1f), 0.1f);
    // In the last case the source no longer exists after this call, so from here on only the
    // rendered output is checked and `source` must not be touched.
    c.end(scene, source);
    Render(0.05f);
    EXPECT_LT(Render(0.2f).Rms(0.f, 0.2f), kSilent);
  }
}

TEST_F(AudioSourceTest, PlayingAnInactiveSourceIsRefusedWithALogLine) {
  AudioSource& source = MakeSource();
  source.SetClip(Sine(440.f, 0.2f));
  source.SetEnabled(false);
  // Capturing starts after the source is disabled, so the count below holds only what the three
  // refused calls write, one line each.
  LogCapture log;
  source.Play();
  source.PlayOneShot(source.Clip());
  source.PlayOneShot(nullptr);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(log.Lines().size(), 3u);
  EXPECT_LT(Render(0.1f).Rms(0.f, 0.1f), kSilent);
}

TEST_F(AudioSourceTest, VolumeStaysWithinZeroToOneAndPitchWithinItsRange) {
  AudioSource& source = MakeSource();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float set, volume, pitch;
  };
  // The rows share one source and their order matters: the NaN row expects the volume of 1 and the
  // highest pitch left by the row before it. One number is given to both setters, so 1.5 is cut to
  // 1 as a volume but kept as a pitch.
  const Case cases[] = {
      {0.3f, 0.3f, 0.3f},
      {1.5f, 1.f, 1.5f},
      {-0.2f, 0.f, AudioSource::kMinPitch},
      {7.f, 1.f, AudioSource::kMaxPitch},
      {kNaN, 1.f, AudioSource::kMaxPitch},  // refused: both keep the previous value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    source.SetVolume(c.set);
    source.SetPitch(c.set);
    EXPECT_EQ(source.Volume(), c.volume);
    EXPECT_EQ(source.Pitch(), c.pitch);
  }
  // A fade that overshoots stops at the limits, as the music fades rely on.
  source.SetVolume(0.49f);
  // 0.49 + 0.6 = 1.09 is held at 1; below, 0.01 - 0.02 = -0.01 is held at 0.
  source.SetVolume(source.Volume() + 0.6f);
  EXPECT_EQ(source.Volume(), 1.f);
  source.SetVolume(0.01f);
  source.SetVolume(source.Volume() - 0.02f);
  EXPECT_EQ(source.Volume(), 0.f);
}

TEST_F(AudioSourceTest, ContentValuesOutsideTheRangesAreBroughtIntoThemOnCreation) {
  // The loader writes reflected fields directly; creation brings them into range.
  Template speaker("Speaker");
  auto& original = speaker.Root().AddComponent<AudioSource>();
  // Writing through the field's address goes round SetVolume and SetPitch, so the template really
  // holds 4 and -1 until a copy is created.
  const TypeInfo& type = AudioSource::StaticType();
  *static_cast<float*>(type.FindField("volume")->address(&original)) = 4.f;
  *static_cast<float*>(type.FindField("pitch")->address(&original)) = -1.f;
  auto* copy = scene.Instantiate(speaker.Root()).GetComponent<AudioSource>();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Volume(), 1.f);
  EXPECT_EQ(copy->Pitch(), AudioSource::kMinPitch);
  EXPECT_EQ(type.FindField("clip")->type->assetKind, "AudioClip");
}

}  // namespace

namespace {

TEST_F(AudioSourceTest, ARegisteredRecipeIsMadeWhenFirstPlayedOnceAndSoundsAsItsClip) {
  // Counts how often the recipe runs. The lambda holds a reference to this local, so the recipe
  // must not be run after the test has ended.
  int made = 0;
  AudioClipLibrary::RegisterRecipe("LaterTone", [&made] {
    ++made;
    return Sine(440.f, 0.25f);
  });
  // Finding the clip gives an object that already has its name but no samples yet; neither finding
  // it, nor setting it on a source, nor rendering runs the recipe.
  const std::shared_ptr<AudioClip> clip = AudioClipLibrary::Find("LaterTone");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Name(), "LaterTone");
  EXPECT_FALSE(clip->IsMade());
  AudioSource& source = MakeSource();
  source.SetClip(clip);
  Render(0.05f);
  EXPECT_EQ(made, 0) << "nothing asked for it yet";
  source.Play();
  const auto out = Render(0.4f);
  EXPECT_EQ(made, 1);
  EXPECT_GT(out.Rms(0.03f, 0.22f), 0.1f) << "it sounds for its 0.25 s";
  EXPECT_LT(out.Rms(0.3f, 0.4f), kSilent);
  // The length is read only after the first Play, when the recipe has run and the samples exist.
  EXPECT_NEAR(clip->LengthSeconds(), 0.25f, 1e-3f);
  source.Play();
  Render(0.1f);
  EXPECT_EQ(made, 1) << "made once";
  // The library is reached through static calls and outlasts the test, so the name is registered
  // again with null in place of the recipe that refers to `made`.
  AudioClipLibrary::Register("LaterTone", nullptr);
}

}  // namespace
