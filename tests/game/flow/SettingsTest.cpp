/*
 * Checks that player settings survive a save and a load, that a conflicting key binding is
 * refused, and that an unusable file gives way to the defaults. It also covers how the volumes
 * reach the audio channels and where the settings folder lies. Settings::Current() and the folder
 * given to SettingsFile::Load outlive a single test, so tests that load from a temporary folder
 * end with UseNone and a fresh Settings. Others work on a local Settings or on text passed to
 * FromJson, which leaves the current settings out of it.
 */
#include "game/flow/Settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "support/RunRidgerun.h"

namespace game {
namespace {

using engine::Key;

// The temporary stream closes at the end of the statement, so the text is fully on disk before a
// following Load reads it.
void WriteFile(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }

TEST(Settings, ARemappedKeySavesAndReadsBack) {
  testsupport::TempDir dir("ridgerun-settings");
  SettingsFile::Load(dir.Path());
  Settings& s = Settings::Current();
  std::string error;
  ASSERT_TRUE(s.Bind(Action::Throttle, Key::Space, error)) << error;
  s.musicVolume = 0.25f;
  s.autoThrottle = true;
  s.windowWidth = 1600;
  ASSERT_TRUE(SettingsFile::Save(error)) << error;
  // Back to the defaults first, so the values checked below can only have come from the file.
  Settings::Current() = Settings();
  SettingsFile::Load(dir.Path());
  EXPECT_EQ(Settings::Current().KeyOf(Action::Throttle), Key::Space);
  EXPECT_EQ(Settings::Current().KeyOf(Action::Brake), Key::S);
  EXPECT_FLOAT_EQ(Settings::Current().musicVolume, 0.25f);
  EXPECT_TRUE(Settings::Current().autoThrottle);
  EXPECT_EQ(Settings::Current().windowWidth, 1600);
  SettingsFile::UseNone();
  Settings::Current() = Settings();
}

TEST(Settings, AKeyAnotherActionUsesIsRefusedAndNothingChanges) {
  Settings s;
  std::string error;
  // S is the default brake key, so this clashes without any earlier Bind.
  EXPECT_FALSE(s.Bind(Action::Throttle, Key::S, error));
  EXPECT_EQ(error, "S is already the key for brake; choose another key, or give brake a different one first");
  EXPECT_FALSE(s.Bind(Action::Pause, Key::Left, error)) << "the fixed lean key";
  // A result of 0 from rfind with position 0 means the message starts with this text; its ending
  // is left open.
  EXPECT_EQ(error.rfind("Left is already the key for lean back", 0), 0u) << error;
  EXPECT_FALSE(s.Bind(Action::Brake, Key::F11, error));
  EXPECT_EQ(s.KeyOf(Action::Throttle), Key::W);
  EXPECT_EQ(s.KeyOf(Action::Pause), Key::P);
  EXPECT_TRUE(s.Bind(Action::Throttle, Key::W, error)) << "its own key again";
  EXPECT_TRUE(s.Bind(Action::RestartCourse, Key::Backspace, error)) << error;
  EXPECT_EQ(s.ActionOf(Key::Backspace), Action::RestartCourse);
}

TEST(Settings, ADamagedOrNewerFileIsKeptAsideAndTheDefaultsAreUsed) {
  struct Case {
    const char* what;
    const char* text;
    const char* aside;
  };
  // The last case has a valid volume, 0.5, and is set aside for its version alone, under a
  // different name from the damaged ones.
  const Case cases[] = {
      {"not JSON", "{\"version\": 1, \"masterVolume\": ", "settings.json.damaged"},
      {"no version", "{\"masterVolume\": 0.5}", "settings.json.damaged"},
      {"a volume out of range", "{\"version\": 1, \"masterVolume\": 2}", "settings.json.damaged"},
      {"an unknown key", "{\"version\": 1, \"controls\": {\"brake\": \"Jump\"}}", "settings.json.damaged"},
      {"two actions on one key", "{\"version\": 1, \"controls\": {\"brake\": \"Q\", \"pause\": \"Q\"}}",
       "settings.json.damaged"},
      {"a window too small", "{\"version\": 1, \"windowWidth\": 10}", "settings.json.damaged"},
      {"a newer version", "{\"version\": 7, \"masterVolume\": 0.5}", "settings.json.newer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir("ridgerun-settings");
    WriteFile(dir / "settings.json", c.text);
    // With the usual aside name taken, Load has to pick the next one, ending in ".1", rather than
    // overwrite the earlier copy.
    WriteFile(dir / c.aside, "an older one kept aside before");
    // 0.1 is neither the default nor a value in the cases, so reading 1 afterwards shows that Load
    // itself put the defaults back.
    Settings::Current().masterVolume = 0.1f;
    SettingsFile::Load(dir.Path());
    EXPECT_FLOAT_EQ(Settings::Current().masterVolume, 1.f);
    EXPECT_EQ(Settings::Current().keys, Settings::DefaultKeys());
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.json"));
    EXPECT_EQ(testsupport::ReadAll(dir / (std::string(c.aside) + ".1")), c.text) << "kept, under a free name";
    EXPECT_EQ(testsupport::ReadAll(dir / c.aside), "an older one kept aside before");
  }
  SettingsFile::UseNone();
  Settings::Current() = Settings();
}

TEST(Settings, APipeInTheFilesPlaceNeitherBlocksTheStartNorIsRead) {
  testsupport::TempDir dir("ridgerun-settings");
  // Opening a pipe for reading normally waits for a writer, and none exists here, so a Load that
  // simply opened the path would hang.
  ASSERT_EQ(mkfifo((dir / "settings.json").c_str(), 0600), 0);
  Settings::Current().masterVolume = 0.1f;
  engine::LogCapture log;
  SettingsFile::Load(dir.Path());  // returns at once: nothing opens the pipe
  EXPECT_FLOAT_EQ(Settings::Current().masterVolume, 1.f);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].text.find("is not a regular file"), std::string::npos);
  SettingsFile::UseNone();
  Settings::Current() = Settings();
}

TEST(Settings, AnOlderOrPartialFileKeepsTheDefaultsOfWhatItLeavesOut) {
  bool newer = false;
  std::string error;
  // The unknown action "jump" is passed over, whereas an unknown key name makes the whole file
  // damaged.
  const auto s = Settings::FromJson(
      "{\"version\": 1, \"effectsVolume\": 0.5, \"controls\": {\"throttle\": \"S\", \"brake\": \"W\", \"jump\": "
      "\"J\"}}",
      error, newer);
  ASSERT_TRUE(s) << error;
  EXPECT_FLOAT_EQ(s->effectsVolume, 0.5f);
  EXPECT_FLOAT_EQ(s->masterVolume, 1.f);
  // Throttle takes S while brake's default is still S, so clashes have to be judged on the
  // finished set of keys; Bind, going one action at a time, would refuse the first step.
  EXPECT_EQ(s->KeyOf(Action::Throttle), Key::S) << "two keys swapped in one file";
  EXPECT_EQ(s->KeyOf(Action::Brake), Key::W);
  EXPECT_EQ(s->KeyOf(Action::Pause), Key::P);
}

TEST(Settings, TheMasterVolumeScalesBothChannelsAndLeavesTheSoundButtonsVolumeAlone) {
  Settings s;
  s.masterVolume = 0.5f;
  s.musicVolume = 0.5f;
  s.effectsVolume = 0.8f;
  ApplySoundSettings(s);
  // Each channel gets master times its own volume: 0.5 * 0.5 = 0.25 for music and 0.5 * 0.8 = 0.4
  // for effects.
  EXPECT_FLOAT_EQ(engine::AudioDevice::ChannelVolume(engine::AudioChannel::Music), 0.25f);
  EXPECT_FLOAT_EQ(engine::AudioDevice::ChannelVolume(engine::AudioChannel::Effects), 0.4f);
  // The sound button toggles the listener between 1 and 0; the settings never move it.
  EXPECT_FLOAT_EQ(engine::AudioListener::Volume(), 1.f);
  // Channel volumes belong to the audio device, not to the local Settings, so they are put back
  // for later tests.
  ApplySoundSettings(Settings());
}

TEST(Settings, TheFolderIsTheFlagsElseTheUsersConfigFolder) {
  std::string error;
  EXPECT_EQ(SettingsFile::ResolveFolder("/tmp/x", error), std::filesystem::path("/tmp/x"));
  // An empty flag is an error, unlike an absent one (nullopt), which falls through to the
  // environment.
  EXPECT_FALSE(SettingsFile::ResolveFolder("", error));
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // Copied because the setenv calls below may invalidate the pointer getenv returned.
  const std::string saved = old ? old : "";
  ::setenv("XDG_CONFIG_HOME", "/home/p/.cfg", 1);
  EXPECT_EQ(SettingsFile::ResolveFolder(std::nullopt, error), std::filesystem::path("/home/p/.cfg/ridgerun"));
  ::setenv("XDG_CONFIG_HOME", "relative", 1);
  // A relative XDG_CONFIG_HOME is ignored in favour of .config/ridgerun; only the last two parts
  // are compared, since what precedes them depends on the machine.
  const auto fallback = SettingsFile::ResolveFolder(std::nullopt, error);
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->filename(), "ridgerun");
  EXPECT_EQ(fallback->parent_path().filename(), ".config");
  // A variable that was unset is removed again, not left behind as an empty string.
  if (old) {
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
}  // namespace game
