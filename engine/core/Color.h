/*
 * A plain value type of four floats, opaque white by default. Its operators treat alpha like the
 * other components and do not clamp, so a result can leave [0, 1].
 */
#pragma once
// RGBA colour with components in [0, 1] (linear values as authored; no colour management).

namespace engine {

struct Color {
  float r = 1.f;
  float g = 1.f;
  float b = 1.f;
  float a = 1.f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color White() { return {1.f, 1.f, 1.f, 1.f}; }
  static constexpr Color Black() { return {0.f, 0.f, 0.f, 1.f}; }
  static constexpr Color Red() { return {1.f, 0.f, 0.f, 1.f}; }
  static constexpr Color Green() { return {0.f, 1.f, 0.f, 1.f}; }
  static constexpr Color Blue() { return {0.f, 0.f, 1.f, 1.f}; }
  static constexpr Color Clear() { return {0.f, 0.f, 0.f, 0.f}; }

  /// Component-wise interpolation with t clamped to [0, 1].
  static Color Lerp(Color a, Color b, float t);
  // Alpha is scaled too: White() * 0.5f is half transparent as well as grey.
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  // Alphas add up as well: Black() + Black() has an alpha of 2.
  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  // Exact float comparison, with no tolerance for rounding.
  constexpr bool operator==(const Color&) const = default;
};

}  // namespace engine
