#pragma once
// What level loading asks of the checkpoint a run is restored at: to show itself as passed
// without writing a record. The flow owns this interface and the course's checkpoint component
// implements it, so the flow needs no knowledge of the course objects above it.

namespace engine {
class GameObject;
}

namespace game {

class RestoredCheckpoint {
public:
  virtual ~RestoredCheckpoint() = default;

  /// Shows the checkpoint as reached (its sign, its flame); writes nothing to the store.
  virtual void ShowRestored() = 0;

  /// The first component of `object` that is a checkpoint, or nullptr.
  static RestoredCheckpoint* On(engine::GameObject& object);
};

}  // namespace game
