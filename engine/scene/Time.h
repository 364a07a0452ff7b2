#pragma once
// Time as the game sees it, read from the current scene's clock.
//
// Frame n starts at unscaled time U(n), the sum of the real durations of the frames before it
// (each capped at 1/3 s), so the first frame runs at time 0. During frame n:
//   UnscaledDeltaTime() = the real duration frame n covers;  DeltaTime() = that x TimeScale(),
//   except inside a physics step, where DeltaTime() is the step length h;
//   UnscaledTimeSinceStart() = U(n);  GameTime() = the sum of the scaled durations before frame n
//   (inside a physics step: the time of that step).

namespace engine {

struct Clock {
  long long frame = 0;            ///< frame number, 0 for the first frame
  double unscaledTime = 0.0;      ///< seconds since the first frame, unscaled
  double gameTime = 0.0;          ///< scaled seconds
  float unscaledDeltaTime = 0.f;  ///< real duration of this frame, seconds
  float deltaTime = 0.f;          ///< scaled duration of this frame (h inside a physics step)
  float timeScale = 1.f;          ///< 0 pauses; clamped to [0, 100]
  float fixedDeltaTime = 0.02f;   ///< physics step length h, seconds
  double accumulator = 0.0;       ///< scaled time not yet stepped
  bool inPhysicsStep = false;
  bool inFrame = false;  ///< RunFrame is running
};

namespace Time {
float DeltaTime();
float UnscaledDeltaTime();
float FixedDeltaTime();
/// Scaled game time in seconds.
double GameTime();
double UnscaledTime();
float TimeScale();
/// Sets the global time scale (0 = paused: no physics steps, scaled waits stand still).
void SetTimeScale(float scale);
/// Sets the physics step length in seconds (must be > 0).
void SetFixedDeltaTime(float seconds);
long long FrameCount();
}  // namespace Time

}  // namespace engine
