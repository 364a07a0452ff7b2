#pragma once
// The player's settings: sound volumes, the window, the keys of the named actions and the
// auto-throttle for touch players. They live in a small versioned JSON file,
// settings.json in the config folder ($XDG_CONFIG_HOME/ridgerun, else ~/.config/ridgerun).
// A file that does not read, or that a newer version of the game wrote, is kept aside under
// another name with one log line, and the defaults are used.
//
// Each action has one key the player chooses. The arrow keys, Escape and the game controller
// always act as well (throttle, brake, leans and pause), so that a bad choice never locks a
// player out of the game.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/input/Input.h"

namespace game {

enum class Action : uint8_t { Throttle, Brake, LeanBack, LeanForward, Pause, RestartCheckpoint, RestartCourse, Count };
inline constexpr size_t kActionCount = static_cast<size_t>(Action::Count);

/// "throttle", "brake", "leanBack", "leanForward", "pause", "restartCheckpoint", "restartCourse":
/// the action's name in the settings file.
std::string_view ActionName(Action action);
/// "throttle", "brake", "lean back", ...: the action as a player reads it.
std::string_view ActionLabel(Action action);
std::optional<Action> ActionFromName(std::string_view name);
/// The key that always does the action besides the chosen one (Up, Down, Left, Right, Escape),
/// or Key::None.
engine::Key FixedKey(Action action);

struct Settings {
#if defined(__EMSCRIPTEN__)
  /// In a browser the device decides: a phone or tablet (its main pointer a finger) is touch
  /// first, a computer's browser is not. Read from the page before the game starts.
  static const bool kTouchFirst;
#elif defined(RIDGERUN_DEFAULT_GLES) || defined(__ANDROID__) || defined(__IPHONEOS__)
  static constexpr bool kTouchFirst = true;  ///< a phone or tablet build
#else
  static constexpr bool kTouchFirst = false;
#endif
  static constexpr int kVersion = 1;
  static constexpr std::string_view kFileName = "settings.json";
  static constexpr int kMinWindowSide = 64, kMaxWindowSide = 8192;

  float masterVolume = 1.f;  ///< 0..1, each
  float musicVolume = 1.f;
  float effectsVolume = 1.f;
  bool fullscreen = false;
  int windowWidth = 1280;
  int windowHeight = 720;
  bool autoThrottle = false;  ///< play holds the throttle unless the brake is held
  /// A restart (R, T, the crash screen's buttons and its automatic restart) skips the tap prompt,
  /// loads as fast as the work allows and counts down briefly; the first load of a level keeps
  /// the whole routine.
  bool quickRestart = false;
  /// The game has told the player once that quickRestart exists.
  bool quickRestartTold = false;
  /// The on-screen driving buttons show from the first ride; otherwise only once a touch has
  /// been seen. On by default in phone and tablet builds.
  bool touchControls = kTouchFirst;
  std::array<engine::Key, kActionCount> keys = DefaultKeys();

  static std::array<engine::Key, kActionCount> DefaultKeys();
  engine::Key KeyOf(Action action) const { return keys[size_t(action)]; }
  /// The action `key` does (its chosen key or its fixed one), if any.
  std::optional<Action> ActionOf(engine::Key key) const;
  /// Makes `key` the one of `action`. A key another action already uses, or one the game keeps
  /// for itself (F11: fullscreen), is refused with `error` saying which and what to do.
  bool Bind(Action action, engine::Key key, std::string& error);

  std::string ToJson() const;
  /// Reads a settings text. Members left out keep their defaults. Returns nullopt with `error`
  /// set when the text is not a settings file of this version; `newer` is set when it is one of
  /// a later version.
  static std::optional<Settings> FromJson(std::string_view text, std::string& error, bool& newer);

  /// The settings in force (the defaults until Load).
  static Settings& Current();
};

/// Sets the sound output's music and effects volumes from the settings: each is the master
/// volume times its own. (The audio listener's volume stays the sound button's on/off and the
/// adverts' mute.)
void ApplySoundSettings(const Settings& settings);

/// Where the settings file lives, and reading and saving it.
class SettingsFile {
public:
  /// The config folder: `flag` (--config-dir) when given; else $XDG_CONFIG_HOME/ridgerun when
  /// XDG_CONFIG_HOME is absolute; else $HOME/.config/ridgerun. nullopt with `error` set when no
  /// home folder is known.
  static std::optional<std::filesystem::path> ResolveFolder(std::optional<std::string_view> flag, std::string& error);

  /// Reads <folder>/settings.json into Settings::Current(). A missing file gives the defaults
  /// quietly; a damaged or newer one is renamed (settings.json.damaged, settings.json.newer,
  /// numbered when those are taken), one line is logged and the defaults are used. Later
  /// Save calls write to this folder.
  static void Load(const std::filesystem::path& folder);
  /// Forgets the folder: the settings stay in memory only (headless runs without --config-dir).
  static void UseNone();
  /// Writes Settings::Current() whole (a new file renamed over the old one). True without
  /// writing when there is no folder; false with `error` set when it cannot be written.
  static bool Save(std::string& error);
  static const std::filesystem::path& Folder();
};

}  // namespace game
