#pragma once
// Loading a scene in the background while another one runs, as a first scene with a progress
// read-out does. The program lists its scenes by number (SceneList); a behaviour starts the
// load of one (SceneList::LoadAsync) and reads its progress each frame. The program's frame
// loop advances the load a fixed number of steps after every frame (so runs at a fixed frame
// time stay deterministic) and, once the load is done, continues with the loaded scene from the
// next frame on, its clock carrying on from the scene before.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Scene;

/// One scene being built step by step. Progress is the share of its steps done.
class AsyncSceneLoad {
public:
  /// One piece of the work on the scene being built; false when the load cannot go on (the
  /// step has logged why).
  using Step = std::function<bool(Scene& target)>;

  /// Makes the scene to build and the steps that build it; false when the load cannot start (it
  /// has logged why).
  using Prepare = std::function<bool(std::unique_ptr<Scene>& target, std::vector<Step>& steps)>;

  AsyncSceneLoad(std::unique_ptr<Scene> target, std::vector<Step> steps, int stepsPerFrame);
  /// A load whose scene and steps are made by `prepare` at its first Advance, between frames
  /// (making a scene makes it the current one until the next frame begins).
  AsyncSceneLoad(Prepare prepare, int stepsPerFrame);
  ~AsyncSceneLoad();

  /// Runs the next steps (at most stepsPerFrame); called once per frame by the frame loop.
  void Advance();
  /// Steps done / steps in all, 0 to 1 (1 at once for a load without steps).
  float Progress() const;
  /// Every step ran and none failed.
  bool IsDone() const { return !m_failed && !m_prepare && m_next >= m_steps.size(); }
  bool Failed() const { return m_failed; }
  /// The loaded scene, once done (nullptr before and after it is taken).
  std::unique_ptr<Scene> TakeScene();

private:
  Prepare m_prepare;
  std::unique_ptr<Scene> m_target;
  std::vector<Step> m_steps;
  size_t m_next = 0;
  int m_stepsPerFrame = 1;
  bool m_failed = false;
};

/// The program's scenes by number, and the one load under way.
namespace SceneList {

/// Makes the load of one scene (its empty scene and its steps).
using Factory = std::function<std::unique_ptr<AsyncSceneLoad>()>;

/// Names scene `index` and how to load it. Replaces an earlier entry.
void Add(int index, std::string name, Factory factory);
/// Forgets every scene and any load under way.
void Clear();
/// Starts loading scene `index` and returns the load, which lives until the next Clear or
/// until the frame loop has switched to its scene; a load of the same scene already under way is
/// returned again. nullptr, with one log line, for a number that names no scene.
AsyncSceneLoad* LoadAsync(int index);
/// The load under way, or nullptr.
AsyncSceneLoad* Pending();
/// For the frame loop, after each frame: advances the load under way; when it is done, hands
/// over its scene (the load ends) with `current`'s clock carried on. nullptr otherwise (a failed
/// load is dropped, with the log line its step wrote).
std::unique_ptr<Scene> AdvanceAfterFrame(const Scene& current);

}  // namespace SceneList

}  // namespace engine
