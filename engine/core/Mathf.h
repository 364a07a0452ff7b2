#pragma once
// Scalar helpers shared by the engine and the game.

#include <cmath>
#include <cstdint>

namespace engine::Mathf {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.f;
inline constexpr float kRad2Deg = 180.f / kPi;
inline constexpr float kEpsilon = 1.17549435e-38f;

constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
/// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
constexpr float InverseLerp(float a, float b, float v) { return a == b ? 0.f : Clamp01((v - a) / (b - a)); }
/// Moves `current` toward `target` by at most `maxDelta`.
float MoveTowards(float current, float target, float maxDelta);
/// 1 for zero and positive values, -1 for negative ones.
constexpr float Sign(float v) { return v >= 0.f ? 1.f : -1.f; }
/// Rounds to the nearest integer; halves go to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double v);
inline float Round(float v) { return static_cast<float>(RoundHalfEven(v)); }
int RoundToInt(float v);
/// Wraps v into [0, length).
float Repeat(float v, float length);
/// Bounces v between 0 and length.
float PingPong(float v, float length);
/// Shortest signed difference between two angles in degrees, in (-180, 180].
float DeltaAngle(float currentDeg, float targetDeg);
/// True when a and b differ by less than a small tolerance relative to their size.
bool Approximately(float a, float b);
/// Critically damped approach toward `target`; `velocity` is carried between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = INFINITY);

}  // namespace engine::Mathf
