// The browser build's floating-point conversions (engine/platform/web/include/web_charconv.h)
// must write and read exactly the texts the desktop's library does: trace lines, ghost
// recordings, settings and content numbers pass between the two builds.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "engine/platform/web/include/web_charconv.h"

namespace engine {
namespace {

// Checks one value for float or double with the standard library as the reference. An ASSERT here
// returns from this helper only, so the caller's loop goes on to its next value.
template <class T>
void ExpectSameTexts(T v) {
  char a[160], b[160];
  const auto mine = web::Shortest(b, b + sizeof b, v);
  const auto lib = std::to_chars(a, a + sizeof a, v);
  const std::string text(a, lib.ptr);
  ASSERT_EQ(std::string(b, mine.ptr), text) << "shortest form of " << text;
  T back{};
  T libBack{};
  const auto read = web::Parse(text.data(), text.data() + text.size(), back, std::chars_format::general);
  const auto libRead = std::from_chars(text.data(), text.data() + text.size(), libBack);
  ASSERT_EQ(read.ptr, libRead.ptr) << text;
  // Comparing bytes tells -0.0 from 0.0, which == would let pass.
  ASSERT_EQ(0, std::memcmp(&back, &libBack, sizeof(T))) << text;
  for (const int precision : {0, 3, 7, 15})
    for (const auto format : {std::chars_format::fixed, std::chars_format::general}) {
      const auto p = web::Printf(b, b + sizeof b, v, format, precision);
      const auto l = std::to_chars(a, a + sizeof a, v, format, precision);
      // Large values do not fit: 1e300 in fixed form needs 301 digits against a 160-byte buffer.
      // Both sides must then report the same error, and the texts are compared only on success, as
      // the buffer holds nothing defined otherwise.
      ASSERT_EQ(p.ec, l.ec) << text << " at precision " << precision;
      if (l.ec == std::errc()) ASSERT_EQ(std::string(b, p.ptr), std::string(a, l.ptr)) << precision;
    }
}

TEST(WebCharconv, WritesAndReadsNumbersAsTheDesktopLibraryDoes) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> near(-1000.0, 1000.0);
  for (int i = 0; i < 8000; ++i) {
    // Raw random bits reach the whole exponent range, denormals included. They also give NaN and
    // infinity, which the isfinite checks below leave out.
    const uint64_t bits = rng();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    float f;
    const auto low = static_cast<uint32_t>(bits);
    std::memcpy(&f, &low, sizeof f);
    const double x = near(rng);
    const double millis = std::round(x * 1000.0) / 1000.0;  // times and positions as the game writes them
    for (const double v : {d, x, millis, double(i), i * 1e5, -x * 1e-7})
      if (std::isfinite(v)) ExpectSameTexts(v);
    for (const float v : {f, float(x), float(millis)})
      if (std::isfinite(v)) ExpectSameTexts(v);
  }
  // Both zeros, the smallest denormal and a value beyond the exact integer range of double are too
  // rare to leave to chance.
  for (const double v : {0.0, -0.0, 1e300, 5e-324, 0.1, 1.0 / 3.0, 123456789012345678.0}) ExpectSameTexts(v);
}

TEST(WebCharconv, RefusesWhatTheDesktopLibraryRefuses) {
  for (const std::string text : {"1e400", "1e-400", "-0", "0.5e", "12abc", "-inf", "nan", "INFINITY", ".5", "5.",
                                 "-.e1", "1E+5", "+1", " 1", "0x10", "1e+", "", "-", "e5"}) {
    // Both start from the same 7.0, which from_chars leaves alone on failure, so a parser that
    // writes a value while refusing the text is caught.
    double mine = 7.0, lib = 7.0;
    const auto m = web::Parse(text.data(), text.data() + text.size(), mine, std::chars_format::general);
    const auto l = std::from_chars(text.data(), text.data() + text.size(), lib);
    // The end offset matters as much as the value: "12abc" reads 12 and stops at 2, while "+1" is
    // refused at 0.
    EXPECT_EQ(m.ptr - text.data(), l.ptr - text.data()) << "'" << text << "'";
    EXPECT_EQ(m.ec, l.ec) << "'" << text << "'";
    // NaN is unequal to itself, so for it the end and error code have to do.
    if (!std::isnan(lib)) EXPECT_EQ(mine, lib) << "'" << text << "'";
  }
}

}  // namespace
}  // namespace engine
