/*
 * Plays keyframed clips by keeping one playback state beside each clip and writing interpolated
 * positions, rotations and scales into the object's tree. SyncStates matches the states to the
 * public clips vector, so most entry points call it before they look up or use a state. Play and
 * Stop only change flags and times; Advance moves the playing states on and hands their clips to
 * Apply, which samples the tracks and sets the transforms. Awake attaches the component to the
 * renderer and OnDestroy detaches it.
 */
#include "engine/render/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

namespace engine {

// Keys must be sorted by time, since the search is binary. With keys at 0 s and 2 s holding x = 0
// and x = 10, t = 0.5 gives u = 0.25 and x = 2.5. Where keys share a time inside the track, the
// last of them starts the next stretch, which makes a jump.
Vector3 AnimationTrack::Sample(float t) const {
  if (keys.empty()) return {};
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // The two returns above leave t strictly between the first and last key times, so `it` is
  // neither begin() nor end() and `it - 1` is valid.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  const Keyframe& b = *it;
  const Keyframe& a = *(it - 1);
  const float span = b.time - a.time;
  const float u = span > 0.f ? (t - a.time) / span : 1.f;
  return Vector3::LerpUnclamped(a.value, b.value, u);
}

float AnimationClip::Length() const {
  if (length > 0.f) return length;
  // Without a set length the longest track decides; a clip without keys has length 0.
  float last = 0.f;
  for (const AnimationTrack& track : tracks)
    if (!track.keys.empty()) last = std::max(last, track.keys.back().time);
  return last;
}

void Animation::Reflect(TypeBuilder<Animation>& t) {
  t.Field("clips", &Animation::clips);
  t.Field("defaultClip", &Animation::defaultClip);
  t.Field("playAutomatically", &Animation::playAutomatically);
  // Play and Stop are overloaded, so the bindings name the two wrappers, whose addresses are
  // unambiguous.
  t.Operation("Play", &Animation::PlayDefault);
  t.Operation("Stop", &Animation::StopAll);
}

RIDGERUN_DEFINE_COMPONENT(Animation)

void Animation::Awake() {
  SyncStates();
  Renderer::Attach(*this);
  if (playAutomatically) Play();
}

void Animation::OnDestroy() { Renderer::Detach(*this); }

// Compares names in order. If they match, only lengths are refreshed, so a speed, time or wrap
// mode set on a state survives. Otherwise the vector is rebuilt, which invalidates pointers that
// GetState returned earlier.
void Animation::SyncStates() {
  bool same = m_states.size() == clips.size();
  for (size_t i = 0; same && i < clips.size(); ++i) same = m_states[i].m_name == clips[i].name;
  if (same) {
    for (size_t i = 0; i < clips.size(); ++i) m_states[i].m_length = clips[i].Length();
    return;
  }
  std::vector<AnimationState> states;
  for (size_t i = 0; i < clips.size(); ++i) {
    AnimationState s;
    auto old = std::find_if(m_states.begin(), m_states.end(),
                            [&](const AnimationState& o) { return o.m_name == clips[i].name; });
    // A clip whose name was known keeps its whole playback state, even at a new index; only a new
    // name takes the clip's wrap mode.
    if (old != m_states.end())
      s = *old;
    else
      s.wrapMode = clips[i].wrapMode;
    s.m_name = clips[i].name;
    s.m_length = clips[i].Length();
    s.m_clip = i;
    states.push_back(s);
  }
  m_states = std::move(states);
}

void Animation::AddClip(AnimationClip clip) {
  auto it = std::find_if(clips.begin(), clips.end(), [&](const AnimationClip& c) { return c.name == clip.name; });
  if (it != clips.end())
    *it = std::move(clip);
  else
    clips.push_back(std::move(clip));
  SyncStates();
}

const std::vector<AnimationState>& Animation::States() {
  SyncStates();
  return m_states;
}

AnimationState* Animation::GetState(std::string_view name) {
  SyncStates();
  for (AnimationState& s : m_states)
    if (s.m_name == name) return &s;
  return nullptr;
}

bool Animation::Play() {
  SyncStates();
  if (!defaultClip.empty()) return Play(defaultClip);
  return !m_states.empty() && Play(m_states.front().m_name);
}

bool Animation::Play(std::string_view name) {
  AnimationState* target = GetState(name);
  if (!target) return false;
  for (AnimationState& s : m_states)
    if (&s != target && s.m_playing) {
      s.m_playing = false;
      s.time = 0.f;
    }
  // The time is left alone, so a caller can set it beforehand, and playing a clip that already
  // runs does not restart it.
  target->m_playing = true;
  return true;
}

void Animation::Stop() {
  for (AnimationState& s : m_states) {
    s.m_playing = false;
    s.time = 0.f;
  }
}

void Animation::Stop(std::string_view name) {
  if (AnimationState* s = GetState(name)) {
    s->m_playing = false;
    s->time = 0.f;
  }
}

bool Animation::IsPlaying() const {
  return std::any_of(m_states.begin(), m_states.end(), [](const AnimationState& s) { return s.m_playing; });
}

bool Animation::IsPlaying(std::string_view name) const {
  return std::any_of(m_states.begin(), m_states.end(),
                     [&](const AnimationState& s) { return s.m_playing && s.m_name == name; });
}

void Animation::Apply(const AnimationClip& clip, float time) {
  for (const AnimationTrack& track : clip.tracks) {
    // The path is looked up on each call, so a child that is missing now is skipped and one that
    // appears later is picked up.
    Transform* target = track.path.empty() ? &GetTransform() : GetTransform().Find(track.path);
    if (!target || track.keys.empty()) continue;
    const Vector3 v = track.Sample(time);
    switch (track.property) {
      case AnimatedProperty::Position:
        target->SetLocalPosition(v);
        break;
      case AnimatedProperty::Rotation:
        // Angles are interpolated as plain numbers before the conversion: keys of 350 and 10
        // degrees pass through 180, not through 0.
        target->SetLocalRotation(Quaternion::Euler(v));
        break;
      case AnimatedProperty::Scale:
        target->SetLocalScale(v);
        break;
    }
  }
}

namespace {
// Walks the base chain of each component's type, so a class derived from either named type counts
// too.
bool HasType(const GameObject& o, std::string_view a, std::string_view b) {
  for (const auto& c : o.Components())
    for (const TypeInfo* t = &c->GetType(); t; t = t->base)
      if (t->name == a || t->name == b) return true;
  return false;
}
bool TreeHasType(const Transform& t, std::string_view a, std::string_view b) {
  if (HasType(t.GetGameObject(), a, b)) return true;
  for (const Transform* child : t.Children())
    if (TreeHasType(*child, a, b)) return true;
  return false;
}
float Farthest(const Transform& t, Vector3 from) {
  float r = Vector3::Distance(t.Position(), from);
  for (const Transform* child : t.Children()) r = std::max(r, Farthest(*child, from));
  return r;
}
}  // namespace

// The tree is searched once and the answer kept; components added afterwards do not change it.
bool Animation::MovesPhysics() {
  // By type name: the renderer does not know the physics module, whose types these are.
  if (m_movesPhysics < 0) m_movesPhysics = TreeHasType(GetTransform(), "Collider", "Rigidbody") ? 1 : 0;
  return m_movesPhysics == 1;
}

float Animation::Reach() {
  if (m_reach < 0.f) m_reach = Farthest(GetTransform(), GetTransform().Position());
  return m_reach;
}

void Animation::Advance(float dt, bool pose) {
  // Only the count is compared here, which keeps the per-frame call cheap; s.m_length is the
  // length found at the last sync.
  if (m_states.size() != clips.size()) SyncStates();
  for (AnimationState& s : m_states) {
    if (!s.m_playing || s.m_clip >= clips.size()) continue;
    const AnimationClip& clip = clips[s.m_clip];
    const float length = s.m_length;
    float t = s.time + dt * s.speed;
    switch (s.wrapMode) {
      case WrapMode::Once:
        // A hair's tolerance: frame times are floats, and a clip run for exactly its length ends.
        if ((s.speed >= 0.f && t >= length - 1e-5f) || (s.speed < 0.f && t <= 1e-5f)) {
          Apply(clip, s.speed >= 0.f ? length : 0.f);  // the last pose stays
          s.m_playing = false;
          s.time = 0.f;
          continue;
        }
        break;
      case WrapMode::Loop:
        t = length > 0.f ? Mathf::Repeat(t, length) : 0.f;
        break;
      case WrapMode::ClampForever:
        t = Mathf::Clamp(t, 0.f, length);
        break;
      case WrapMode::PingPong:
        break;
    }
    s.time = t;
    if (pose) Apply(clip, s.wrapMode == WrapMode::PingPong && length > 0.f ? Mathf::PingPong(t, length) : t);
  }
}

// Syncs first so that m_clip points at the right entry of clips, then poses without moving any
// time.
void Animation::Sample() {
  SyncStates();
  for (const AnimationState& s : m_states)
    if (s.m_playing && s.m_clip < clips.size()) Apply(clips[s.m_clip], s.time);
}

}  // namespace engine
