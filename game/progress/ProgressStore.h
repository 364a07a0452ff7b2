#pragma once
// The progress store game code reads and writes: the one the scene was given by its owner (the
// game session, a test), so that each scene keeps its own progress; the program's store
// (engine::Store::Current()) when the scene was given none.

namespace engine {
class Scene;
class Store;
}  // namespace engine

namespace game {

/// The progress store of `scene` (which may be null).
engine::Store& ProgressStore(const engine::Scene* scene);

}  // namespace game
