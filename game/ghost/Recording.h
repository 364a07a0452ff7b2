#pragma once
// A recording: what a recorder captured while the player rode, frame by frame. Frame i stands
// for the instant i / frameRate seconds after the recording started. Each frame holds the input
// samples and the synced properties (named texts, such as "position") taken at that step.
// Field names are those of the stored text (see RecordingText.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

/// One sampled input of a frame. The recording keeps copies, so later changes to the sampled
/// input do not reach it.
struct InputSample {
  /// Name of the input ("Horizontal"); absent only when a read text held null for it.
  std::optional<std::string> inputName = std::string();
  bool isAxis = false;          ///< an analogue axis (true) or a button (false)
  int32_t mouseButtonNum = -1;  ///< mouse button number, -1 when the input is not a mouse button
  bool buttonState = false;     ///< button held
  float axisValue = 0.f;        ///< axis position, usually -1 to 1

  bool operator==(const InputSample&) const = default;
};

/// A named text captured at a frame. The game syncs "position" and "rotation", each holding a
/// vector text (VectorText.h). Either part is absent when a read text lacked it or held null.
struct SyncedProperty {
  std::optional<std::string> name;
  std::optional<std::string> property;

  bool operator==(const SyncedProperty&) const = default;
};

struct RecordingFrame {
  float recordTime = 0.f;                        ///< kept for the text form; the recorder never sets it
  std::vector<InputSample> inputs;               ///< at most one per input name when recorded
  std::vector<SyncedProperty> syncedProperties;  ///< at most one per name when recorded

  bool operator==(const RecordingFrame&) const = default;
  /// The synced property of that name, or nullptr.
  const SyncedProperty* FindProperty(std::string_view propertyName) const;
};

struct Recording {
  /// Frames per second of recording time; at least 1 in recordings a recorder makes, 60 when a
  /// read text lacks it, any 32-bit value in other read texts.
  int32_t frameRate = 60;
  /// Frame 0 up to the highest frame that received anything; frames that received nothing in
  /// between are present and empty.
  std::vector<RecordingFrame> frames;

  bool operator==(const Recording&) const = default;

  /// Length of the frames list.
  int FrameCount() const { return static_cast<int>(frames.size()); }
  /// Adds a copy of `sample` to frame `frame` (0 or more), first appending empty frames until
  /// that frame exists. A sample with the same input name already in the frame is replaced in
  /// its place; otherwise the sample is appended.
  void AddInput(int frame, const InputSample& sample);
  /// Same for a synced property, matched by name.
  void AddProperty(int frame, const SyncedProperty& property);

private:
  RecordingFrame& FrameAt(int frame);
};

}  // namespace game
