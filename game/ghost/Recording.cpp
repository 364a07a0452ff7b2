/*
 * Finds and stores a frame's inputs and properties by linear search; both adders first grow the
 * frame list through FrameAt, then replace a match or append.
 */
#include "game/ghost/Recording.h"

#include <algorithm>

namespace game {

const SyncedProperty* RecordingFrame::FindProperty(std::string_view propertyName) const {
  for (const SyncedProperty& p : syncedProperties)
    if (p.name && *p.name == propertyName) return &p;
  return nullptr;
}

RecordingFrame& Recording::FrameAt(int frame) {
  // A negative index is taken as frame 0; index 3 on an empty list creates frames 0 to 3.
  const size_t index = static_cast<size_t>(std::max(frame, 0));
  if (frames.size() <= index) frames.resize(index + 1);
  return frames[index];
}

void Recording::AddInput(int frame, const InputSample& sample) {
  std::vector<InputSample>& inputs = FrameAt(frame).inputs;
  for (InputSample& s : inputs)
    if (s.inputName == sample.inputName) {
      s = sample;
      return;
    }
  inputs.push_back(sample);
}

void Recording::AddProperty(int frame, const SyncedProperty& property) {
  std::vector<SyncedProperty>& props = FrameAt(frame).syncedProperties;
  // Two absent names compare equal, so they match too.
  for (SyncedProperty& p : props)
    if (p.name == property.name) {
      p = property;
      return;
    }
  props.push_back(property);
}

}  // namespace game
