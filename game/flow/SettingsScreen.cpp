/*
 * Shows the player's settings as a column of rows and changes them by click or key. OpenSettings
 * hides the screen it was opened from and builds the rows the first time; CloseSettings hides the
 * panel, and the next Update brings that screen back. Clicks and the Return or Space key both lead
 * to Activate, which edits Settings::Current() and ends in Changed to apply, save and redraw. A
 * key row instead starts a capture, which Update finishes with the next key pressed. The focus and
 * the capture are indexes into the one list of rows.
 */
#include "game/flow/SettingsScreen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSkin.h"

namespace game {
namespace {

using engine::Key;

// The window sizes offered, in turn; a size from the file that is not among them comes first.
constexpr int kWindowSizes[][2] = {{1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}, {1024, 576}};

constexpr engine::Color kRowColor{0.17f, 0.23f, 0.29f, 0.8f};
constexpr engine::Color kFocusColor{0.36f, 0.52f, 0.66f, 1.f};
// Rows go down from the first in steps of 37: row 0 lies at -112, row 1 at -149, and the last of
// the sixteen, row 15, at -667.
constexpr float kRowStep = 37.f, kFirstRowY = -112.f;

// Each element hangs from the middle of its parent's top edge, so a more negative y places it
// lower.
engine::RectTransform& Rect(engine::GameObject& parent, const std::string& name, float y, engine::Vector2 size) {
  return engine::CreateRect(parent, name, {{0.5f, 1.f}, {0.5f, 1.f}, {0.5f, 0.5f}, {0.f, y}, size});
}

engine::TextLabel& Label(engine::GameObject& parent, const std::string& name, float y, engine::Vector2 size,
                         float fontSize) {
  auto& label = Rect(parent, name, y, size).GetGameObject().AddComponent<engine::TextLabel>();
  label.fontSize = fontSize;
  label.alignment = engine::TextAlignment::MiddleCenter;
  // The label lies over its row's button and must not take the click meant for it.
  label.raycastTarget = false;
  return label;
}

// Rounded, not cut off, because most tenths have no exact float value; 0.125 reads 13%.
std::string Percent(float v) { return std::to_string(int(std::lround(v * 100.f))) + "%"; }

// The next volume in steps of a tenth, `direction` up or down; a click wraps from full to silent,
// the arrow keys stop at the ends.
float StepVolume(float v, int direction, bool wrap) {
  // Rounds to whole tenths before stepping, so a value from the file that lies between steps joins
  // the grid: 0.25 becomes 3 tenths, and a step up gives 0.4. Working in whole numbers also keeps
  // repeated steps from drifting.
  const int tenths = int(std::lround(v * 10.f)) + direction;
  // From full, 10 + 1 = 11 tenths wraps to 0. Without wrapping the same step is held at 10.
  if (wrap) return float(tenths > 10 ? 0 : tenths < 0 ? 10 : tenths) / 10.f;
  return float(std::clamp(tenths, 0, 10)) / 10.f;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

void SettingsScreen::Reflect(engine::TypeBuilder<SettingsScreen>& t) {
  t.Field("_Panel", &SettingsScreen::_Panel);
  t.Field("_LevelSelect", &SettingsScreen::_LevelSelect);
  t.Field("_PausedScreen", &SettingsScreen::_PausedScreen);
  t.Field("_GameScreen2", &SettingsScreen::_GameScreen2);
  t.Operation("OpenSettings", &SettingsScreen::OpenSettings);
  t.Operation("CloseSettings", &SettingsScreen::CloseSettings);
}

RIDGERUN_DEFINE_COMPONENT(SettingsScreen)

bool SettingsScreen::IsOpen() const { return _Panel && _Panel->ActiveSelf(); }

void SettingsScreen::OpenSettings() {
  if (!_Panel || IsOpen()) return;
  // Reopened before Update brought the last screen back: restore it now, or the checks below would
  // find it hidden and forget where to return.
  if (m_restorePending) RestoreScreens();
  m_fromPause = _PausedScreen && _PausedScreen->ActiveSelf();
  m_fromLevelSelect = _LevelSelect && _LevelSelect->ActiveSelf();
  // The game screen is hidden only when coming from pause, and remembered only if it was showing,
  // so closing does not show one that was already off.
  m_hidGameScreen = m_fromPause && _GameScreen2 && _GameScreen2->ActiveSelf();
  if (m_fromPause) _PausedScreen->SetActive(false);
  if (m_fromLevelSelect) _LevelSelect->SetActive(false);
  if (m_hidGameScreen) _GameScreen2->SetActive(false);
  _Panel->SetActive(true);
  // The rows are made once and kept; later openings only refresh their texts.
  if (m_rows.empty()) Build();
  m_focus = 0;
  m_capturing = -1;
  // Makes Update skip one pass, so that the press that opened the screen does not also work a row.
  m_openedFrame = true;
  if (m_message) m_message->SetText("");
  Refresh();
}

void SettingsScreen::CloseSettings() {
  if (!IsOpen()) return;
  // Ends a capture under way, so the row does not wait for a key when the screen is next opened.
  m_capturing = -1;
  _Panel->SetActive(false);
  // The screen it came from comes back next frame, so that the Escape (or click) that closed the
  // settings does not act on it too.
  m_restorePending = true;
}

// Brings back just the screens that OpenSettings hid, then clears the flags so that a second call
// changes nothing.
void SettingsScreen::RestoreScreens() {
  m_restorePending = false;
  if (m_hidGameScreen && _GameScreen2) _GameScreen2->SetActive(true);
  if (m_fromPause && _PausedScreen) _PausedScreen->SetActive(true);
  if (m_fromLevelSelect && _LevelSelect) _LevelSelect->SetActive(true);
  m_fromPause = m_fromLevelSelect = m_hidGameScreen = false;
}

void SettingsScreen::Build() {
  engine::GameObject& panel = *_Panel;
  Label(panel, "Title", -40.f, {900.f, 60.f}, 44.f).SetText("SETTINGS");
  m_message = Label(panel, "Message", -78.f, {1200.f, 30.f}, 20.f);
  std::vector<Row> rows;
  for (RowKind kind : {RowKind::Master, RowKind::Music, RowKind::Effects, RowKind::Fullscreen, RowKind::WindowSize,
                       RowKind::AutoThrottle})
    rows.push_back(Row{kind, Action::Throttle, {}, {}});
  // One row for each action, in enum order. The other rows carry Action::Throttle merely to fill
  // the field; the action is read for key rows alone.
  for (size_t a = 0; a < kActionCount; ++a) rows.push_back(Row{RowKind::Key, Action(a), {}, {}});
  for (RowKind kind : {RowKind::QuickRestart, RowKind::TouchControls})
    rows.push_back(Row{kind, Action::Throttle, {}, {}});
  rows.push_back(Row{RowKind::Back, Action::Throttle, {}, {}});
  for (size_t i = 0; i < rows.size(); ++i) {
    Row& row = rows[i];
    // The six rows at the top take their names from their position, Row0 to Row5; key rows use the
    // action's name from the settings file.
    const std::string name = row.kind == RowKind::Key             ? std::string(ActionName(row.action))
                             : row.kind == RowKind::Back          ? "Back"
                             : row.kind == RowKind::QuickRestart  ? "QuickRestart"
                             : row.kind == RowKind::TouchControls ? "TouchControls"
                                                                  : "Row" + std::to_string(i);
    engine::RectTransform& rect = Rect(panel, name, kFirstRowY - kRowStep * float(i), {720.f, kRowStep - 5.f});
    engine::GameObject& o = rect.GetGameObject();
    row.background = o.AddComponent<engine::Image>();
    row.background->color = kRowColor;
    // Captures the index and not the row, since `rows` is a local list that is moved into m_rows
    // below. The order must therefore stay as built.
    o.AddComponent<engine::Button>().AddClickListener([this, i] {
      m_focus = i;
      Activate(i);
    });
    engine::TextLabel& label = Label(o, "Label", 0.f, {0.f, 0.f}, 24.f);
    auto& labelRect = *label.GetGameObject().GetComponent<engine::RectTransform>();
    // Anchored to the row's opposite corners with a size of zero, the label fills the row.
    labelRect.anchorMin = {0.f, 0.f};
    labelRect.anchorMax = {1.f, 1.f};
    row.label = label;
  }
  m_rows = std::move(rows);
  // Made after the canvas woke: given its skin as the screens made in content were.
  if (const engine::UiSkin* skin = panel.GetComponentInParent<engine::UiSkin>()) skin->Apply(panel);
}

std::string SettingsScreen::RowText(const Row& row) const {
  const Settings& s = Settings::Current();
  switch (row.kind) {
    case RowKind::Master:
      return "MASTER VOLUME: " + Percent(s.masterVolume);
    case RowKind::Music:
      return "MUSIC VOLUME: " + Percent(s.musicVolume);
    case RowKind::Effects:
      return "EFFECTS VOLUME: " + Percent(s.effectsVolume);
    case RowKind::Fullscreen:
      return std::string("DISPLAY: ") + (s.fullscreen ? "FULLSCREEN" : "WINDOW");
    case RowKind::WindowSize:
      // The size is only stored here; as the text says, the window takes it at the next start.
      return "WINDOW SIZE: " + std::to_string(s.windowWidth) + " x " + std::to_string(s.windowHeight) + " (NEXT START)";
    case RowKind::AutoThrottle:
      return std::string("AUTO-THROTTLE: ") + (s.autoThrottle ? "ON" : "OFF");
    case RowKind::QuickRestart:
      return std::string("QUICK RESTART: ") + (s.quickRestart ? "ON" : "OFF");
    case RowKind::TouchControls:
      return std::string("TOUCH BUTTONS: ") + (s.touchControls ? "ALWAYS" : "AFTER A TOUCH");
    case RowKind::Key: {
      const std::string action = Upper(ActionLabel(row.action));
      // Recognises the capturing row by its address, so RowText has to be given an element of
      // m_rows and not a copy.
      if (m_capturing >= 0 && &m_rows[size_t(m_capturing)] == &row) return action + ": PRESS A KEY (ESCAPE: KEEP)";
      return action + ": " + std::string(engine::KeyName(s.KeyOf(row.action)));
    }
    case RowKind::Back:
      return "BACK";
  }
  return "";
}

// Redraws every row from the current settings, so it must follow any change of value, focus or
// capture for the screen to show it.
void SettingsScreen::Refresh() {
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const Row& row = m_rows[i];
    const bool focused = i == m_focus;
    if (row.background) row.background->color = focused ? kFocusColor : kRowColor;
    if (row.label) row.label->SetText(focused ? "> " + RowText(row) + " <" : RowText(row));
  }
}

void SettingsScreen::Changed() {
  ApplySoundSettings(Settings::Current());
  std::string error;
  // A failed save is only reported: the change stays in force for this session. Having no settings
  // folder is not a failure and gives no message.
  if (!SettingsFile::Save(error) && m_message) m_message->SetText("The settings could not be saved: " + error);
  Refresh();
}

void SettingsScreen::Activate(size_t index) {
  // Guards against an index past the list, including any index while no rows are built.
  if (index >= m_rows.size()) return;
  Settings& s = Settings::Current();
  if (m_message) m_message->SetText("");
  switch (m_rows[index].kind) {
    case RowKind::Master:
      s.masterVolume = StepVolume(s.masterVolume, 1, true);
      break;
    case RowKind::Music:
      s.musicVolume = StepVolume(s.musicVolume, 1, true);
      break;
    case RowKind::Effects:
      s.effectsVolume = StepVolume(s.effectsVolume, 1, true);
      break;
    case RowKind::Fullscreen:
      s.fullscreen = !s.fullscreen;
      // The switch is immediate only when the platform runs in a window; in other modes the choice
      // is just stored.
      if (engine::Platform* platform = engine::Platform::Current();
          platform && platform->Mode() == engine::PlatformMode::Window)
        platform->SetFullscreen(s.fullscreen);
      break;
    case RowKind::WindowSize: {
      // Finds the present size and takes the one after it: 1280 x 720 gives 1600 x 900, and 1024 x
      // 576, the last, wraps to 1280 x 720. A size not in the list leaves `next` at 0.
      size_t next = 0;
      for (size_t i = 0; i < std::size(kWindowSizes); ++i)
        if (kWindowSizes[i][0] == s.windowWidth && kWindowSizes[i][1] == s.windowHeight)
          next = (i + 1) % std::size(kWindowSizes);
      s.windowWidth = kWindowSizes[next][0];
      s.windowHeight = kWindowSizes[next][1];
      break;
    }
    case RowKind::AutoThrottle:
      s.autoThrottle = !s.autoThrottle;
      break;
    case RowKind::QuickRestart:
      s.quickRestart = !s.quickRestart;
      break;
    case RowKind::TouchControls:
      s.touchControls = !s.touchControls;
      break;
    case RowKind::Key:
      // Nothing has changed yet, so this returns without Changed; Update saves once a key has been
      // accepted. Refresh shows the prompt.
      m_capturing = int(index);
      m_openedFrame = true;  // the press that chose the row is not the key
      Refresh();
      return;
    case RowKind::Back:
      CloseSettings();
      return;
  }
  Changed();
}

void SettingsScreen::Update() {
  // Comes before the IsOpen check, because the panel is already hidden when a restore is due.
  if (m_restorePending) RestoreScreens();
  if (!IsOpen()) return;
  if (m_openedFrame) {  // the press that opened the screen or chose a key row acts no further
    m_openedFrame = false;
    return;
  }
  using engine::Input::GetKeyDown;
  if (m_capturing >= 0) {
    Row& row = m_rows[size_t(m_capturing)];
    // Looks through the keys in number order and takes the first that went down this frame; if two
    // did, the lower one wins.
    for (int k = 1; k < int(Key::Count); ++k) {
      const Key key = Key(k);
      if (!GetKeyDown(key)) continue;
      // Cleared before Changed or Refresh redraws, so the row shows its key again and not the
      // prompt. The capture ends even if Bind refuses the key; the old one then stays and the
      // reason is shown.
      m_capturing = -1;
      // Escape keeps the old key, and the return below stops it from closing the settings as well.
      if (key != Key::Escape) {
        std::string error;
        if (Settings::Current().Bind(row.action, key, error)) {
          Changed();
          return;
        }
        if (m_message) m_message->SetText(error);
      }
      Refresh();
      return;
    }
    // While a capture waits, no key moves the focus or closes the screen.
    return;
  }
  if (GetKeyDown(Key::Escape)) {
    CloseSettings();
    return;
  }
  const size_t count = m_rows.size();
  if (GetKeyDown(Key::Down)) {
    m_focus = (m_focus + 1) % count;
    Refresh();
  } else if (GetKeyDown(Key::Up)) {
    // The count is added first because the index is unsigned: from row 0 of sixteen, (0 + 16 - 1)
    // % 16 gives row 15.
    m_focus = (m_focus + count - 1) % count;
    Refresh();
  } else if (GetKeyDown(Key::Return) || GetKeyDown(Key::Space)) {
    Activate(m_focus);
  } else if (GetKeyDown(Key::Left) || GetKeyDown(Key::Right)) {
    // Left and Right step a volume down and up.
    Settings& s = Settings::Current();
    // Right wins if both keys go down in the same frame.
    const int direction = GetKeyDown(Key::Right) ? 1 : -1;
    float* volume = m_rows[m_focus].kind == RowKind::Master    ? &s.masterVolume
                    : m_rows[m_focus].kind == RowKind::Music   ? &s.musicVolume
                    : m_rows[m_focus].kind == RowKind::Effects ? &s.effectsVolume
                                                               : nullptr;
    // On rows that are not a volume the pointer is null, and Left and Right do nothing.
    if (volume) {
      *volume = StepVolume(*volume, direction, false);
      // Also runs when the volume was already at its end, so that press saves the same values
      // again.
      Changed();
    }
  }
}

}  // namespace game
