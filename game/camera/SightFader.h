#pragma once
// Keeps the rider in sight: every frame, after the chase camera has moved, whatever is drawn
// between the camera and the vehicle it follows (a checkpoint's post after a restart, a course
// object beside the course, a bar over a kicker) fades to a see-through ghost of itself, and
// comes back once the line of sight is clear. Only the look changes: colliders, triggers and the
// ride are untouched.
//
// It sits on the main camera beside the chase camera (after it, so that it sees the camera's pose
// for the frame) and reads the chase camera's target. Only the level's own objects fade, never
// its ground, the scenery's one big mesh, the vehicle or the ghost.
//
// Content fields: fadedAlpha, fadeRate.

#include <vector>

#include "engine/core/Vector.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Behaviour.h"

namespace game {

class CameraController;

class SightFader : public engine::Behaviour {
  RIDGERUN_COMPONENT(SightFader, engine::Behaviour)

public:
  /// Heights above the followed chassis that the camera must see, metres: the chassis, the
  /// rider's seat and the rider's head.
  static constexpr float kSightHeights[] = {0.f, 0.7f, 1.4f};
  /// An object's box counts as in the way when the line of sight passes this close to it, metres.
  static constexpr float kMargin = 0.15f;
  /// Objects larger than this across are ground or backdrop and never fade, metres.
  static constexpr float kMaxSize = 40.f;
  /// Frames between two looks for the objects that could be in the way (new ones appear as
  /// levels load and course objects spawn).
  static constexpr int kRescanFrames = 30;

  /// How much of an object in the way is still drawn (its colour's alpha), 0 to 1.
  float fadedAlpha = 0.25f;
  /// How fast an object fades out and back in, alpha per second.
  float fadeRate = 6.f;

  /// Whether the renderer is one that may fade: a part of the level (a course object, a
  /// checkpoint, the finish gate; not the vehicle, its rider or the ghost), not its ground
  /// profile, and smaller than kMaxSize across (not the scenery's one mesh).
  static bool MayFade(engine::MeshRenderer& renderer);
  /// Whether the segment from `from` to `to` passes within `margin` of the renderer's mesh box
  /// (in the renderer's own space, so a turned bar counts only where it is).
  static bool Crosses(const engine::MeshRenderer& renderer, engine::Vector3 from, engine::Vector3 to, float margin);
  /// Whether the renderer is drawn faded now.
  bool IsFaded(const engine::MeshRenderer& renderer) const;

  static void Reflect(engine::TypeBuilder<SightFader>& t);

protected:
  void LateUpdate() override;
  void OnDisable() override;

private:
  struct Faded {
    engine::Ref<engine::MeshRenderer> renderer;
    std::vector<engine::BlendMode> blends;  // each slot's own blend before the fade
    std::vector<float> alphas;              // each slot's colour alpha before the fade
    float alpha = 1.f;                      // the share drawn now, fadedAlpha to 1
    bool inTheWay = false;
  };
  void Rescan();
  Faded& Track(engine::MeshRenderer& renderer);
  static void Apply(Faded& f);
  static void Restore(Faded& f);

  struct Candidate {
    engine::Ref<engine::MeshRenderer> renderer;
    float reach = 0.f;  // metres from its object's origin to the farthest corner of its box
    // The origin's x as of the transform's version, and the mesh the reach was found for: a
    // course's objects mostly stand still, and working their origins out anew every frame cost
    // as much as the rest of a headless frame on a long course.
    unsigned long long version = ~0ull;
    float x = 0.f;
    const engine::Mesh* mesh = nullptr;
  };
  std::vector<Candidate> m_candidates;
  std::vector<Faded> m_faded;
  int m_sinceScan = kRescanFrames;
  const engine::Transform* m_scannedFor = nullptr;
};

}  // namespace game
