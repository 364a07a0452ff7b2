/*
 * Stateless scalar helpers for stepping, rounding, wrapping and smoothing. The wrapping ones build
 * on Repeat, and SmoothDamp alone writes to an argument, the velocity its caller keeps between
 * frames.
 */
#include "engine/core/Mathf.h"

#include <algorithm>

namespace engine::Mathf {

float MoveTowards(float current, float target, float maxDelta) {
  // Landing exactly on the target prevents overshoot: from 8 to 10 with a step of 3 gives 10.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

double RoundHalfEven(double v) {
  const double floor = std::floor(v);
  const double diff = v - floor;
  if (diff < 0.5) return floor;
  if (diff > 0.5) return floor + 1.0;
  // An exact half picks the even neighbour: -2.5 has floor -3, which is odd, so the result is -2.
  return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

int RoundToInt(float v) { return static_cast<int>(RoundHalfEven(v)); }

// floor makes negatives wrap upward: Repeat(-1, 3) is -1 + 3 = 2. Clamp catches results that
// rounding pushes outside the range.
float Repeat(float v, float length) { return Clamp(v - std::floor(v / length) * length, 0.f, length); }

float PingPong(float v, float length) {
  // A full bounce spans two lengths: for v = 5 and length 3, t is 5 and the result is 3 - 2 = 1.
  const float t = Repeat(v, length * 2.f);
  return length - std::fabs(t - length);
}

float DeltaAngle(float currentDeg, float targetDeg) {
  float d = Repeat(targetDeg - currentDeg, 360.f);
  // From 10 to 350 degrees d is 340, which becomes -20, the shorter way.
  if (d > 180.f) d -= 360.f;
  return d;
}

bool Approximately(float a, float b) {
  // The tiny absolute term lets two zeros pass the strict comparison.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), kEpsilon * 8.f);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.f / smoothTime;
  const float x = omega * deltaTime;
  // A cheap approximation of e^-x, the decay over this step.
  const float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  const float originalTo = target;
  const float maxChange = maxSpeed * smoothTime;
  // Limiting the distance to the target is what enforces maxSpeed.
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // True when the step passed the real target from either side; stop there.
  if ((originalTo - current > 0.f) == (output > originalTo)) {
    output = originalTo;
    velocity = (output - originalTo) / deltaTime;
  }
  return output;
}

}  // namespace engine::Mathf
