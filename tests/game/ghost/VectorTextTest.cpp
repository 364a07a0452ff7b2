/*
 * Three-component vectors are written as comma-separated text with seven significant digits and
 * read back, with fixed cases for each direction and a random round trip. Reading is all or
 * nothing: one bad part turns the whole result into the zero vector. Writing is the wider side,
 * since NaN and infinities have a text form that the reader does not accept.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "game/ghost/VectorText.h"

using engine::Vector3;
using game::TextToVector;
using game::VectorToText;

TEST(VectorText, WritesSevenSignificantDigitsWithoutPointZero) {
  struct Case {
    Vector3 v;
    const char* text;
  };
  // Rounding comes before the choice of form: 0.0001f rounds to 0.0001 and stays plain, while
  // 0.000099999 keeps exponent -5 and takes the E form. At the upper end 9999999 fits in seven
  // digits, but 12345678 does not.
  const Case cases[] = {
      {{0.00001f, 0.f, 0.f}, "1E-05,0,0"},
      {{12345678.f, 0.f, 0.f}, "1.234568E+07,0,0"},
      {{-0.75f, 100.f, 0.0001f}, "-0.75,100,0.0001"},
      {{12.5f, 3.25f, -0.75f}, "12.5,3.25,-0.75"},
      {{0.f, 90.f, 359.5f}, "0,90,359.5"},
      {{-0.f, 1234567.f, 9999999.f}, "0,1234567,9999999"},  // zero of either sign is 0
      {{1e8f, 0.1f, 1.f / 3.f}, "1E+08,0.1,0.3333333"},
      {{0.00012345678f, -0.000099999f, 123.456789f}, "0.0001234568,-9.9999E-05,123.4568"},
      {{1e38f, -1e-38f, 2.5e-7f}, "1E+38,-9.999999E-39,2.5E-07"},
      {{NAN, INFINITY, -INFINITY}, "NaN,Infinity,-Infinity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(VectorToText(c.v), c.text);
  }
}

TEST(VectorText, ReadsThreeFloatsOrGivesTheZeroVector) {
  struct Case {
    const char* text;
    Vector3 v;
  };
  // Whitespace around a part is skipped, but not accepted inside one, so "1 2" fails.
  const Case cases[] = {
      {"1,2,3", {1.f, 2.f, 3.f}},
      {"1, 2 ,3", {1.f, 2.f, 3.f}},
      {" \t1.5\n,\r-2,3 ", {1.5f, -2.f, 3.f}},
      {"+1,-2.5e1,.5", {1.f, -25.f, 0.5f}},
      {"5.,1E-05,-0", {5.f, 0.00001f, -0.f}},
      {"1.234568E+07,0,0", {12345680.f, 0.f, 0.f}},
      {"1e-50,2,3", {0.f, 2.f, 3.f}},  // below the float range: zero
      {"1,2", {}},
      {"1,2,3,4", {}},
      {"a,b,c", {}},
      {"", {}},
      {",,", {}},
      {"1,,3", {}},
      {"1,2,3,", {}},
      {"1 2,3,4", {}},
      {"1,2,3x", {}},
      {".,1,2", {}},
      {"1e,1,2", {}},
      {"1e+,1,2", {}},
      {"--1,1,2", {}},
      {"0x10,1,2", {}},
      {"NaN,0,0", {}},
      {"Infinity,0,0", {}},
      {"1e39,0,0", {}},              // beyond the float range
      {"1,000,2", {1.f, 0.f, 2.f}},  // three parts: a comma never groups digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToVector(c.text), c.v);
  }
}

TEST(VectorText, ReadsBackWhatItWroteToSevenDigits) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> mantissa(-10.f, 10.f);
  std::uniform_int_distribution<int> exponent(-8, 9);
  for (int i = 0; i < 2000; ++i) {
    const Vector3 v(mantissa(rng) * std::pow(10.f, static_cast<float>(exponent(rng))), mantissa(rng) * 100.f,
                    mantissa(rng) * 36.f);
    const Vector3 back = TextToVector(VectorToText(v));
    // Rounding to seven digits is off by at most half a unit in the last one, which relative to a
    // leading digit of 1 is 5e-7, so the tolerance scales with each component.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], v[k], std::fabs(v[k]) * 5e-7f) << VectorToText(v);
  }
}
