/*
 * Holds the one Settings object in force and moves it between memory and a JSON file. Load first
 * resets it to the defaults, then replaces it only if the whole text passes FromJson, so a
 * half-read file never takes effect. Save writes the current object to the folder Load remembered,
 * or does nothing while no folder is set. Key choices go through Bind, both from the file and from
 * a caller, so the same conflict rules hold for each. The action table supplies names, labels and
 * default and fixed keys to all of these.
 */
#include "game/flow/Settings.h"

#include <pwd.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "engine/audio/AudioDevice.h"
#include "engine/content/Json.h"
#include "engine/content/JsonWriter.h"
#include "engine/core/FileText.h"
#include "engine/core/Log.h"
#include "engine/store/DataDir.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace game {

#ifdef __EMSCRIPTEN__
namespace {
bool PageIsTouchFirst() {
  // The typeof test makes a page without matchMedia count as not touch first instead of raising a
  // script error.
  return EM_ASM_INT({ return (typeof matchMedia == 'function' && matchMedia('(pointer: coarse)').matches) ? 1 : 0; }) !=
         0;
}
}  // namespace
const bool Settings::kTouchFirst = PageIsTouchFirst();
#endif

namespace {

using engine::Key;

// One row per action: its name in the file, its wording for the player, the key it starts with,
// and the key that works whatever the player chooses.
struct ActionInfo {
  std::string_view name;
  std::string_view label;
  Key defaultKey;
  Key fixedKey;
};
// Rows stand in the order of the Action enum, because the lookups index this table with the enum's
// value.
constexpr ActionInfo kActions[] = {
    {"throttle", "throttle", Key::W, Key::Up},
    {"brake", "brake", Key::S, Key::Down},
    {"leanBack", "lean back", Key::A, Key::Left},
    {"leanForward", "lean forward", Key::D, Key::Right},
    {"pause", "pause", Key::P, Key::Escape},
    {"restartCheckpoint", "restart from checkpoint", Key::R, Key::None},
    {"restartCourse", "restart course", Key::T, Key::None},
};
// Catches an action added without a row, or the reverse. It compares counts only; the order is for
// whoever edits the table to keep.
static_assert(std::size(kActions) == kActionCount);

// A settings file is a few hundred bytes; anything much larger is not one.
constexpr size_t kMaxFileBytes = 64 * 1024;

// An empty path means that there is no folder, and Save then keeps the settings in memory only.
std::filesystem::path& FolderInUse() {
  static std::filesystem::path folder;
  return folder;
}

// Reads a member of the right kind into `out`; a member of the wrong kind or out of range is a
// fault named in `error`.
bool ReadVolume(const engine::JsonValue& root, std::string_view key, float& out, std::string& error) {
  const engine::JsonValue* v = root.Find(key);
  // An absent member is no fault: `out` keeps the default it came with, so files written before a
  // member existed still read.
  if (!v) return true;
  const auto f = v->IsNumber() ? v->AsFloat() : std::nullopt;
  // A wrong kind and a number that does not convert both arrive here as an empty optional, so one
  // test covers them and the range. Both ends, 0 and 1, are allowed.
  if (!f || *f < 0.f || *f > 1.f) {
    error = "\"" + std::string(key) + "\" must be a number from 0 to 1";
    return false;
  }
  out = *f;
  return true;
}

// Same contract as ReadVolume: true when absent or good, and `out` untouched on a fault. Only a
// JSON true or false will do; a 1 or 0 is refused.
bool ReadBool(const engine::JsonValue& root, std::string_view key, bool& out, std::string& error) {
  const engine::JsonValue* v = root.Find(key);
  if (!v) return true;
  if (!v->IsBool()) {
    error = "\"" + std::string(key) + "\" must be true or false";
    return false;
  }
  out = v->Bool();
  return true;
}

bool ReadSide(const engine::JsonValue& root, std::string_view key, int& out, std::string& error) {
  const engine::JsonValue* v = root.Find(key);
  if (!v) return true;
  const auto n = v->IsNumber() ? v->AsInt() : std::nullopt;
  if (!n || *n < Settings::kMinWindowSide || *n > Settings::kMaxWindowSide) {
    // The limits are spelled out in this text, so it has to change along with kMinWindowSide and
    // kMaxWindowSide.
    error = "\"" + std::string(key) + "\" must be a whole number of pixels from 64 to 8192";
    return false;
  }
  out = *n;
  return true;
}

// The first free name of `base` + suffix, then + suffix.1, .2, ...
std::filesystem::path AsideName(const std::filesystem::path& file, const std::string& suffix) {
  // With an error code, exists does not throw; a failed check counts as "not there" and ends the
  // search with the current name.
  std::error_code ec;
  std::filesystem::path candidate = file;
  candidate += "." + suffix;
  for (int n = 1; std::filesystem::exists(candidate, ec) && n < 1000; ++n) {
    // Starts again from the plain file name, so the numbers do not pile up: settings.json.damaged,
    // then settings.json.damaged.1, then settings.json.damaged.2.
    candidate = file;
    candidate += "." + suffix + "." + std::to_string(n);
  }
  return candidate;
}

}  // namespace

// These three index the table directly, so the action must be a real one; Action::Count is past
// the end.
std::string_view ActionName(Action action) { return kActions[size_t(action)].name; }
std::string_view ActionLabel(Action action) { return kActions[size_t(action)].label; }
engine::Key FixedKey(Action action) { return kActions[size_t(action)].fixedKey; }

// The match is exact, including case: "leanBack" is found, "leanback" and the label "lean back"
// are not.
std::optional<Action> ActionFromName(std::string_view name) {
  for (size_t i = 0; i < kActionCount; ++i)
    if (kActions[i].name == name) return Action(i);
  return std::nullopt;
}

std::array<engine::Key, kActionCount> Settings::DefaultKeys() {
  std::array<Key, kActionCount> keys{};
  for (size_t i = 0; i < kActionCount; ++i) keys[i] = kActions[i].defaultKey;
  return keys;
}

std::optional<Action> Settings::ActionOf(engine::Key key) const {
  // Needed before the search: the two restart actions have Key::None as their fixed key, so None
  // would otherwise come back as RestartCheckpoint.
  if (key == Key::None) return std::nullopt;
  for (size_t i = 0; i < kActionCount; ++i)
    if (keys[i] == key || kActions[i].fixedKey == key) return Action(i);
  return std::nullopt;
}

// Leaves the keys as they were on each refusal, and checks in order: a real key, not F11, not in
// use elsewhere.
bool Settings::Bind(Action action, engine::Key key, std::string& error) {
  if (key == Key::None || key >= Key::Count) {
    error = "no key was given for " + std::string(ActionLabel(action));
    return false;
  }
  if (key == Key::F11) {
    error = "F11 switches between fullscreen and a window; choose another key for " + std::string(ActionLabel(action));
    return false;
  }
  // ActionOf looks at fixed keys too, so Up cannot become the brake's key. An action may take its
  // own keys again: Up for throttle passes, as does the key it already has.
  if (const auto other = ActionOf(key); other && *other != action) {
    error = std::string(engine::KeyName(key)) + " is already the key for " + std::string(ActionLabel(*other)) +
            "; choose another key, or give " + std::string(ActionLabel(*other)) + " a different one first";
    return false;
  }
  keys[size_t(action)] = key;
  return true;
}

std::string Settings::ToJson() const {
  engine::JsonWriter w;
  w.StartObject();
  w.Key("version");
  w.Int(kVersion);
  w.Key("masterVolume");
  w.Float(masterVolume);
  w.Key("musicVolume");
  w.Float(musicVolume);
  w.Key("effectsVolume");
  w.Float(effectsVolume);
  w.Key("fullscreen");
  w.Bool(fullscreen);
  w.Key("windowWidth");
  w.Int(windowWidth);
  w.Key("windowHeight");
  w.Int(windowHeight);
  w.Key("autoThrottle");
  w.Bool(autoThrottle);
  w.Key("quickRestart");
  w.Bool(quickRestart);
  w.Key("quickRestartTold");
  w.Bool(quickRestartTold);
  w.Key("touchControls");
  w.Bool(touchControls);
  w.Key("controls");
  w.StartObject();
  for (size_t i = 0; i < kActionCount; ++i) {
    w.Key(kActions[i].name);
    // Keys are stored by name, and FromJson turns the names back with KeyFromName.
    w.String(engine::KeyName(keys[i]));
  }
  w.EndObject();
  w.EndObject();
  return w.Text() + "\n";
}

// All or nothing: the first fault ends the reading with its text in `error`, and no partly filled
// settings are returned.
std::optional<Settings> Settings::FromJson(std::string_view text, std::string& error, bool& newer) {
  newer = false;
  const auto parsed = engine::ParseJson(text);
  if (!parsed) {
    error = "line " + std::to_string(parsed.error.position.line) + ": " + parsed.error.message;
    return std::nullopt;
  }
  const engine::JsonValue& root = parsed.document->Root();
  if (!root.IsObject()) {
    error = "it is " + std::string(root.KindName()) + ", not an object";
    return std::nullopt;
  }
  const engine::JsonValue* version = root.Find("version");
  const auto v = version && version->IsNumber() ? version->AsInt() : std::nullopt;
  // The version is checked before the other members, so that a file of a later version is reported
  // as newer and not as damaged by a member that has since changed its form.
  if (!v || *v < 1) {
    error = "it has no \"version\" (a whole number from 1)";
    return std::nullopt;
  }
  if (*v > kVersion) {
    newer = true;
    error = "a newer version of the game wrote it (settings version " + std::to_string(*v) + "; this one reads " +
            std::to_string(kVersion) + ")";
    return std::nullopt;
  }
  // Starts from the defaults; the readers below overwrite only what the text contains. The chain
  // stops at the first fault, so `error` names that one.
  Settings s;
  if (!ReadVolume(root, "masterVolume", s.masterVolume, error) ||
      !ReadVolume(root, "musicVolume", s.musicVolume, error) ||
      !ReadVolume(root, "effectsVolume", s.effectsVolume, error) ||
      !ReadBool(root, "fullscreen", s.fullscreen, error) || !ReadSide(root, "windowWidth", s.windowWidth, error) ||
      !ReadSide(root, "windowHeight", s.windowHeight, error) ||
      !ReadBool(root, "autoThrottle", s.autoThrottle, error) ||
      !ReadBool(root, "quickRestart", s.quickRestart, error) ||
      !ReadBool(root, "quickRestartTold", s.quickRestartTold, error) ||
      !ReadBool(root, "touchControls", s.touchControls, error))
    return std::nullopt;
  if (const engine::JsonValue* controls = root.Find("controls")) {
    if (!controls->IsObject()) {
      error = "\"controls\" must be an object of action names and key names";
      return std::nullopt;
    }
    // Bound one by one from no keys at all, so that two actions on one key are caught.
    Settings bound = s;
    // Clears the listed actions before binding them, so their old defaults do not get in the way.
    // With throttle on S and brake on W, binding throttle first would otherwise meet the brake's
    // default S. Actions not listed keep their defaults and still count: a file that lists only
    // brake, on W, is refused because W is the throttle's.
    for (size_t i = 0; i < controls->Size(); ++i) {
      const auto action = ActionFromName(controls->Key(i));
      if (!action) continue;  // an action this version does not know
      bound.keys[size_t(*action)] = Key::None;
    }
    for (size_t i = 0; i < controls->Size(); ++i) {
      const auto action = ActionFromName(controls->Key(i));
      if (!action) continue;
      const engine::JsonValue& name = (*controls)[i];
      const auto key = name.IsString() ? engine::KeyFromName(name.Text()) : std::nullopt;
      // A value that is not a string, an unknown key name and the name of Key::None all end here.
      // Unlike an unknown action, which is skipped, this fails the whole text.
      if (!key || *key == Key::None) {
        error = "\"controls\": \"" + std::string(controls->Key(i)) + "\" names no key";
        return std::nullopt;
      }
      std::string bindError;
      if (!bound.Bind(*action, *key, bindError)) {
        error = "\"controls\": " + bindError;
        return std::nullopt;
      }
    }
    s = bound;
  }
  return s;
}

// Made with the defaults on the first call and shared from then on; a change through the reference
// is seen by every later caller.
Settings& Settings::Current() {
  static Settings settings;
  return settings;
}

void ApplySoundSettings(const Settings& settings) {
  // With master at 0.5 and music at 0.8 the music channel gets 0.4; a master of 0 silences both
  // channels.
  engine::AudioDevice::SetChannelVolume(engine::AudioChannel::Music, settings.masterVolume * settings.musicVolume);
  engine::AudioDevice::SetChannelVolume(engine::AudioChannel::Effects, settings.masterVolume * settings.effectsVolume);
}

std::optional<std::filesystem::path> SettingsFile::ResolveFolder(std::optional<std::string_view> flag,
                                                                 std::string& error) {
  if (flag) {
    if (flag->empty()) {
      error = "--config-dir needs a folder";
      return std::nullopt;
    }
    return std::filesystem::path(*flag);
  }
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is passed over, as is an empty one, and the search goes on to the
  // home folder.
  if (xdg && *xdg == '/') return std::filesystem::path(xdg) / engine::kDataFolderName;
  const char* home = std::getenv("HOME");
  std::string homeDir = home && *home ? home : "";
  // An unset or empty HOME falls back to the home folder in the user's password entry.
  if (homeDir.empty())
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) homeDir = pw->pw_dir;
  if (homeDir.empty()) {
    error = "no home folder is known for the settings; set HOME or XDG_CONFIG_HOME, or pass --config-dir DIR";
    return std::nullopt;
  }
  return std::filesystem::path(homeDir) / ".config" / engine::kDataFolderName;
}

void SettingsFile::Load(const std::filesystem::path& folder) {
  FolderInUse() = folder;
  // Reset first, so that each early return below leaves the defaults in force and nothing from an
  // earlier Load.
  Settings::Current() = Settings();
  const std::filesystem::path file = folder / Settings::kFileName;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  if (!std::filesystem::is_regular_file(file, ec)) {
    // A pipe would block the start until someone writes to it; a device or a folder is no file.
    engine::Log::Warning("settings", file.string() + " is not a regular file; using the default settings");
    return;
  }
  std::string text, error;
  bool newer = false;
  std::optional<Settings> read;
  // A file that cannot be read, or exceeds the size limit, leaves `read` empty with `newer` false,
  // and so is treated as damaged.
  if (engine::ReadFileText(file.string(), kMaxFileBytes, text, error)) read = Settings::FromJson(text, error, newer);
  if (read) {
    Settings::Current() = *read;
    return;
  }
  const std::filesystem::path aside = AsideName(file, newer ? "newer" : "damaged");
  // Moved away before a later Save can replace it with the defaults. If the move fails, the start
  // goes on and the log line says why.
  std::filesystem::rename(file, aside, ec);
  engine::Log::Warning("settings", file.string() + " does not read (" + error + "); " +
                                       (ec ? "it could not be moved aside (" + ec.message() + ")"
                                           : "kept aside as " + aside.filename().string()) +
                                       "; using the default settings");
}

void SettingsFile::UseNone() { FolderInUse().clear(); }

const std::filesystem::path& SettingsFile::Folder() { return FolderInUse(); }

bool SettingsFile::Save(std::string& error) {
  const std::filesystem::path& folder = FolderInUse();
  if (folder.empty()) return true;
  if (!engine::CreatePrivateFolder(folder, error)) return false;
  const std::filesystem::path file = folder / Settings::kFileName;
  // Written beside the real file, so the rename stays within one folder and the old settings
  // remain whole until the new text is complete.
  std::filesystem::path temp = file;
  temp += ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << Settings::Current().ToJson();
    // Flushed before the check, so that a write error still held in the buffer, such as a full
    // disk, is noticed. The block then closes the file ahead of the rename.
    out.flush();
    if (!out) {
      error = "cannot write " + temp.string();
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    error = "cannot replace " + file.string() + ": " + ec.message();
    // Reuses `ec`, which is why the message is put together first.
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace game
