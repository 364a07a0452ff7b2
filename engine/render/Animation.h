#pragma once
// The clip-based animation player. Clips are keyframed transforms of the object and its
// children (a track names a child by path, "" for the object itself, and animates its local
// position, Euler rotation in degrees, or scale, linearly between keys). Each clip has a state
// with a playback speed, a current time and a length; a negative speed plays backwards (set the
// time to the length first to play a clip from its end). Time is scaled game time.
//
//   anim->Stop();                              // every clip stops and rewinds
//   AnimationState* s = anim->GetState("Open");
//   s->speed = -1.f; s->time = s->Length();
//   anim->Play("Open");                        // runs from its end to its start
//
// Play keeps a state's time; a clip that plays out (wrap Once) stops and rewinds to 0.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldTypes.h"

namespace engine {

enum class WrapMode { Once, Loop, PingPong, ClampForever };
enum class AnimatedProperty { Position, Rotation, Scale };

}  // namespace engine

RIDGERUN_ENUM_NAMES(engine::WrapMode, {"Once", engine::WrapMode::Once}, {"Loop", engine::WrapMode::Loop},
                    {"PingPong", engine::WrapMode::PingPong}, {"ClampForever", engine::WrapMode::ClampForever})
RIDGERUN_ENUM_NAMES(engine::AnimatedProperty, {"Position", engine::AnimatedProperty::Position},
                    {"Rotation", engine::AnimatedProperty::Rotation}, {"Scale", engine::AnimatedProperty::Scale})

namespace engine {

class Transform;

struct Keyframe {
  float time = 0.f;  ///< seconds from the clip's start
  Vector3 value;     ///< metres, Euler degrees or scale factors
  static void ReflectStruct(StructBuilder<Keyframe>& b) {
    b.Field("time", &Keyframe::time);
    b.Field("value", &Keyframe::value);
  }
};

struct AnimationTrack {
  std::string path;  ///< child path from the animated object ("Door/Hinge"); "" is the object
  AnimatedProperty property = AnimatedProperty::Position;
  std::vector<Keyframe> keys;  ///< in time order
  static void ReflectStruct(StructBuilder<AnimationTrack>& b) {
    b.Field("path", &AnimationTrack::path);
    b.Field("property", &AnimationTrack::property);
    b.Field("keys", &AnimationTrack::keys);
  }
  /// The value at `time` (clamped to the first and last keys).
  Vector3 Sample(float time) const;
};

struct AnimationClip {
  std::string name;
  float length = 0.f;  ///< seconds; 0 means the time of the last key
  WrapMode wrapMode = WrapMode::Once;
  std::vector<AnimationTrack> tracks;
  static void ReflectStruct(StructBuilder<AnimationClip>& b) {
    b.Field("name", &AnimationClip::name);
    b.Field("length", &AnimationClip::length);
    b.Field("wrapMode", &AnimationClip::wrapMode);
    b.Field("tracks", &AnimationClip::tracks);
  }
  float Length() const;
};

/// Playback state of one clip.
class AnimationState {
public:
  float speed = 1.f;  ///< playback rate; negative plays backwards
  float time = 0.f;   ///< seconds into the clip
  WrapMode wrapMode = WrapMode::Once;

  const std::string& Name() const { return m_name; }
  float Length() const { return m_length; }
  bool IsPlaying() const { return m_playing; }
  /// Time normalised by the length (0..1 within one pass).
  float NormalizedTime() const { return m_length > 0 ? time / m_length : 0.f; }

private:
  friend class Animation;
  std::string m_name;
  float m_length = 0.f;
  bool m_playing = false;
  size_t m_clip = 0;
};

class Animation : public Component {
  RIDGERUN_COMPONENT(Animation, Component)

public:
  std::vector<AnimationClip> clips;
  std::string defaultClip;        ///< the clip Play() plays; the first clip when empty
  bool playAutomatically = true;  ///< play the default clip when the object wakes

  static void Reflect(TypeBuilder<Animation>& t);

  /// Plays the default clip; false when there is none.
  bool Play();
  /// Plays the named clip, stopping the others; keeps its current time. False (nothing plays)
  /// when no clip has that name.
  bool Play(std::string_view name);
  /// Stops every clip and rewinds each to time 0.
  void Stop();
  void Stop(std::string_view name);
  bool IsPlaying() const;
  bool IsPlaying(std::string_view name) const;
  /// The state of a clip, or nullptr when there is no clip of that name.
  AnimationState* GetState(std::string_view name);
  const std::vector<AnimationState>& States();
  /// Play() and Stop() without a result, for button bindings.
  void PlayDefault() { Play(); }
  void StopAll() { Stop(); }
  /// Adds (or replaces) a clip at run time.
  void AddClip(AnimationClip clip);

  /// Moves every playing clip on by `dt` seconds and poses the transforms (the renderer calls
  /// this every frame with the scaled frame time). With `pose` false (an animation no camera
  /// sees) only the times move on; a clip that plays out still leaves its last pose, and the
  /// next posed frame shows the pose of the time reached.
  void Advance(float dt, bool pose = true);
  /// Whether the animated objects carry physics (a collider or a body under the animated
  /// object): such an animation is always posed, since what it moves meets other things.
  bool MovesPhysics();
  /// Farthest point of the animated object's tree from its position, metres, measured when
  /// first asked: with its position, where the animation can be seen.
  float Reach();
  /// Poses the transforms for the playing clips' current times without advancing.
  void Sample();

protected:
  void Awake() override;
  void OnDestroy() override;

private:
  void SyncStates();
  void Apply(const AnimationClip& clip, float time);

  std::vector<AnimationState> m_states;
  int m_movesPhysics = -1;  // unknown until asked
  float m_reach = -1.f;
};

}  // namespace engine
