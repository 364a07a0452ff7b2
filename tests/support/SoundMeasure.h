#pragma once
// Measurements of recorded sound for the tests that listen to the game: the fundamental of a
// stretch of samples (the engine's note), its level.

#include <algorithm>
#include <cmath>
#include <vector>

namespace testsupport {

/// The fundamental of `s` (at `rate` Hz) between 15 and 250 Hz, or 0 when nothing repeats: the
/// shortest lag whose normalised autocorrelation comes within 10 % of the best (a harmonic-rich
/// note also repeats at twice its period). Worked on a copy taken down to about 6 kHz, which keeps
/// every engine harmonic that matters.
inline float PitchHz(const std::vector<float>& s, int rate) {
  const int down = std::max(1, rate / 6000);
  std::vector<float> d(s.size() / static_cast<size_t>(down));
  for (size_t i = 0; i < d.size(); ++i)
    for (int k = 0; k < down; ++k) d[i] += s[static_cast<size_t>(down) * i + static_cast<size_t>(k)];
  const float r_rate = static_cast<float>(rate) / static_cast<float>(down);
  const int lo = static_cast<int>(r_rate / 250.f), hi = static_cast<int>(r_rate / 15.f);
  std::vector<float> r(static_cast<size_t>(hi + 2), 0.f);
  for (int lag = lo; lag <= hi + 1; ++lag) {
    double xy = 0.0, xx = 0.0, yy = 0.0;
    for (size_t i = 0; i + static_cast<size_t>(lag) < d.size(); ++i) {
      const double a = d[i], b = d[i + static_cast<size_t>(lag)];
      xy += a * b;
      xx += a * a;
      yy += b * b;
    }
    r[static_cast<size_t>(lag)] = xx > 0.0 && yy > 0.0 ? static_cast<float>(xy / std::sqrt(xx * yy)) : 0.f;
  }
  const float best = *std::max_element(r.begin() + lo, r.end());
  if (best < 0.3f) return 0.f;
  for (int lag = lo + 1; lag <= hi; ++lag) {
    const auto l = static_cast<size_t>(lag);
    if (r[l] >= 0.9f * best && r[l] >= r[l - 1] && r[l] >= r[l + 1]) return r_rate / static_cast<float>(lag);
  }
  return 0.f;
}

/// Root mean square of `s`.
inline float Rms(const std::vector<float>& s) {
  double sum = 0.0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0.f : static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

}  // namespace testsupport
