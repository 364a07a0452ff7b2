/*
 * Records inputs and the object's position and rotation into numbered frames, and plays such
 * frames back. LateUpdate drives both: the mode selects RecordStep, PlaybackStep or nothing. The
 * two steps share m_recording and m_frameIndex, so starting one gives up the state of the other.
 * Recording writes as many fixed-rate frames as the elapsed time calls for; playback applies the
 * frames passed since its last step and leaves the axis values for PlayedAxis to read.
 */
#include "game/ghost/Recorder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "game/ghost/VectorText.h"

namespace game {
namespace {

// Two keys for the same direction count once and opposite ones cancel: Right with D gives 1, Right
// with A gives 0.
float KeyAxis(engine::Key plus, engine::Key plusAlt, engine::Key minus, engine::Key minusAlt) {
  float v = 0.f;
  if (engine::Input::GetKey(plus) || engine::Input::GetKey(plusAlt)) v += 1.f;
  if (engine::Input::GetKey(minus) || engine::Input::GetKey(minusAlt)) v -= 1.f;
  return v;
}

float DefaultAxis(std::string_view name) {
  using engine::Key;
  if (name == "Horizontal") return KeyAxis(Key::Right, Key::D, Key::Left, Key::A);
  if (name == "Vertical") return KeyAxis(Key::Up, Key::W, Key::Down, Key::S);
  return 0.f;
}

Recorder::AxisReader& Axis() {
  // One reader serves all recorders; it is built on first use, so it does not depend on the order
  // in which globals are initialised.
  static Recorder::AxisReader reader = DefaultAxis;
  return reader;
}

// Truncates toward zero into the int range. Recordings read from text may carry any frame rate,
// so the product can be far out of range.
int TruncateToInt(double v) {
  // Converting NaN or an out-of-range value to int is undefined, hence this test and the clamp.
  // 3.9 gives 3, -0.5 gives 0 and 1e12 gives 2147483647.
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<int>::min();
  constexpr double hi = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp(std::trunc(v), lo, hi));
}

// An entry without text, or with an empty one, leaves the transform as it is.
bool Usable(const SyncedProperty* p) { return p != nullptr && p->property && !p->property->empty(); }

}  // namespace

void RecordedInput::ReflectStruct(engine::StructBuilder<RecordedInput>& b) {
  b.Field("inputName", &RecordedInput::inputName);
  b.Field("isAxis", &RecordedInput::isAxis);
  b.Field("mouseButtonNum", &RecordedInput::mouseButtonNum);
  b.Field("buttonState", &RecordedInput::buttonState);
  b.Field("axisValue", &RecordedInput::axisValue);
}

void Recorder::Reflect(engine::TypeBuilder<Recorder>& t) {
  t.Field("frameRate", &Recorder::frameRate);
  t.Field("syncLocation", &Recorder::syncLocation);
  t.Field("syncRate", &Recorder::syncRate);
  t.Field("snapToSyncedLocation", &Recorder::snapToSyncedLocation);
  t.Field("inputsToRecord", &Recorder::inputsToRecord);
  t.Operation("NewRecording", &Recorder::NewRecording);
  t.Operation("Stop", &Recorder::Stop);
  t.Operation("Pause", &Recorder::Pause);
  t.Operation("Play", static_cast<void (Recorder::*)()>(&Recorder::Play));
}

// An empty reader brings back the keyboard default, so Axis() can be called without a check.
void Recorder::SetAxisReader(AxisReader reader) { Axis() = reader ? std::move(reader) : DefaultAxis; }

void Recorder::NewRecording() {
  m_recording = Recording{};
  m_recording.frameRate = SettingFrameRate();
  m_hasRecording = true;
  m_frameIndex = 0;
  m_recordingTime = 0.0;
  // Lower than any game time, so the first recorded frame gets a position and rotation if
  // syncLocation is on.
  m_nextSyncTime = -std::numeric_limits<double>::infinity();
  // Entries queued before this moment must not land in the new recording's first frame.
  m_queued.clear();
  m_mode = Mode::Record;
}

// The recording itself is kept for GetRecording, but CurrentTime falls back to 0, so a caller that
// needs the time has to read it first.
void Recorder::Stop() {
  m_mode = Mode::Passthrough;
  m_frameIndex = 0;
  m_playbackTime = 0.0;
}

Recording Recorder::GetRecording() const {
  if (m_hasRecording) return m_recording;
  Recording empty;
  empty.frameRate = SettingFrameRate();
  return empty;
}

float Recorder::CurrentTime() const {
  const int rate = m_hasRecording ? m_recording.frameRate : SettingFrameRate();
  if (rate == 0) return 0.f;  // only a recording read from text can say 0
  return static_cast<float>(static_cast<double>(m_frameIndex) / rate);
}

void Recorder::Play(const Recording& recording, float startSeconds) {
  m_recording = recording;
  m_hasRecording = true;
  // 2.55 s at 10 frames per second starts at frame 25; PlaybackStep applies frames from 26 on.
  m_frameIndex = TruncateToInt(static_cast<double>(startSeconds) * m_recording.frameRate);
  m_playbackTime = startSeconds;
  // Axis values from an earlier playback would otherwise still be returned by PlayedAxis.
  m_played.clear();
  m_mode = Mode::Playback;
}

void Recorder::Pause() { m_mode = Mode::Pause; }

void Recorder::Play() {
  // Pause leaves the frame index and playback time alone, so changing the mode is enough to
  // resume. From any other mode the held recording starts over at 0.
  if (m_mode == Mode::Pause) {
    m_mode = Mode::Playback;
    return;
  }
  const Recording current = GetRecording();
  Play(current, 0.f);
}

// The entry waits until RecordStep writes its next frame and is stored in that one.
void Recorder::SyncProperty(std::string name, std::string value) {
  m_queued.push_back({std::move(name), std::move(value)});
}

void Recorder::LateUpdate() {
  if (m_mode == Mode::Record) {
    RecordStep();
  } else if (m_mode == Mode::Playback) {
    PlaybackStep();
  }
}

void Recorder::RecordStep() {
  m_recordingTime += engine::Time::DeltaTime();
  const double rate = m_recording.frameRate;
  // One step can write several frames or none. At 10 frames per second, with index 1 and 0.25 s
  // recorded, frames 1 and 2 are written from the same input state, and the loop ends at 3 because
  // 0.3 is not yet reached.
  while (m_frameIndex / rate < m_recordingTime) {
    for (const RecordedInput& in : inputsToRecord) {
      InputSample s;
      s.inputName = in.inputName;
      s.isAxis = in.isAxis;
      s.mouseButtonNum = in.mouseButtonNum;
      // An input that is neither an axis nor a mouse button keeps the state set in inputsToRecord;
      // only the other two kinds are read live.
      s.buttonState = in.buttonState;
      s.axisValue = in.axisValue;
      if (in.isAxis) {
        s.axisValue = Axis()(in.inputName);
      } else if (in.mouseButtonNum >= 0) {
        // The engine reports one pointer: mouse button 0 (or the first finger).
        s.buttonState = in.mouseButtonNum == 0 && engine::Input::GetPointer();
      }
      m_recording.AddInput(m_frameIndex, s);
    }
    const double now = engine::Time::GameTime();
    // Game time stands still within this loop, so with a positive syncRate only the first of
    // several frames written in one step is synced. At a rate of 10, a sync at 2.0 s allows the
    // next one after 2.1 s.
    if (syncLocation && now > m_nextSyncTime) {
      const engine::Transform& t = GetTransform();
      m_queued.push_back({"position", VectorToText(t.Position())});
      m_queued.push_back({"rotation", VectorToText(t.EulerAngles())});
      m_nextSyncTime = now + 1.0 / static_cast<double>(syncRate);
    }
    for (const SyncedProperty& p : m_queued) m_recording.AddProperty(m_frameIndex, p);
    m_queued.clear();
    ++m_frameIndex;
  }
}

void Recorder::PlaybackStep() {
  // The frames after this index are applied in order up to the new one, so a long step skips none
  // within the recording: going from 4 to 7 applies 5, 6 and 7.
  const int previous = m_frameIndex;
  m_frameIndex = TruncateToInt(m_playbackTime * m_recording.frameRate);
  const int count = m_recording.FrameCount();
  // An index equal to the count still applies the remaining frames; playback ends only beyond it.
  if (m_frameIndex > count) {
    Stop();
    return;
  }
  // Frames before 0 exist only for a negative start time; they hold nothing to apply.
  for (long long f = std::max<long long>(previous + 1LL, 0); f <= m_frameIndex && f < count; ++f)
    ApplyFrame(m_recording.frames[static_cast<size_t>(f)]);
  // Advanced last, so the first step after Play works with the start time itself.
  m_playbackTime += engine::Time::DeltaTime();
}

float Recorder::PlayedAxis(std::string_view inputName) const {
  for (const InputSample& s : m_played)
    if (s.inputName == inputName) return s.axisValue;
  return 0.f;
}

void Recorder::ApplyFrame(const RecordingFrame& frame) {
  for (const InputSample& sample : frame.inputs) {
    InputSample s = sample;
    // A stored number such as 1E+39 reads back as infinity; 0 keeps it from whoever reads
    // PlayedAxis.
    if (!std::isfinite(s.axisValue)) s.axisValue = 0.f;
    // One entry is kept per input name, so an input missing from a frame holds its last played
    // value.
    auto same = std::find_if(m_played.begin(), m_played.end(),
                             [&](const InputSample& p) { return p.inputName == s.inputName; });
    if (same != m_played.end()) {
      *same = std::move(s);
    } else {
      m_played.push_back(std::move(s));
    }
  }
  // Without snapping, only the inputs are replayed and the object is not moved.
  if (!snapToSyncedLocation) return;
  engine::Transform& t = GetTransform();
  // Frames recorded between syncs carry no position or rotation, so the object stays put until the
  // next synced frame.
  if (const SyncedProperty* p = frame.FindProperty("position"); Usable(p)) t.SetPosition(TextToVector(*p->property));
  if (const SyncedProperty* p = frame.FindProperty("rotation"); Usable(p)) t.SetEulerAngles(TextToVector(*p->property));
}

RIDGERUN_DEFINE_COMPONENT(Recorder)

}  // namespace game
