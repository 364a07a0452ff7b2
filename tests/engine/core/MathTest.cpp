/*
 * Pins down the conventions of the engine's rotation maths, rounding and number text with small
 * cases that can be checked by hand. The rotation tests build quaternions from Euler angles, look
 * directions or an axis, then turn a known vector or compare with a known rotation through the two
 * helpers. The text tests format and parse values, one of them under several process locales, and
 * that locale is the only state to put back.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "engine/core/Mathf.h"
#include "engine/core/NumberText.h"
#include "engine/core/Quaternion.h"

using namespace engine;

namespace {

void ExpectVec(Vector3 actual, Vector3 expected, float tol = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

// Two quaternions are the same rotation when they agree up to sign.
void ExpectSameRotation(Quaternion a, Quaternion b, float tol = 1e-5f) {
  // For unit quaternions the dot is the cosine of half the angle between them. The cosine is flat
  // near 1, so a tolerance of 1e-5 still admits about half a degree.
  EXPECT_NEAR(std::fabs(Quaternion::Dot(a, b)), 1.f, tol) << "angle " << Quaternion::Angle(a, b);
}

}  // namespace

TEST(Rotation, EulerAppliesZThenXThenY) {
  struct Case {
    Vector3 euler;
    Vector3 input;
    Vector3 expected;
  };
  // The mixed rows fix the order. For {0, 90, 90} the roll takes up to left and the yaw then takes
  // left to forward; yaw first would leave up alone and end at left.
  const Case cases[] = {
      {{0, 90, 0}, Vector3::Forward(), Vector3::Right()},  // yaw right
      {{90, 0, 0}, Vector3::Forward(), Vector3::Down()},   // pitch down
      {{0, 0, 90}, Vector3::Up(), Vector3::Left()},        // roll
      {{90, 90, 0}, Vector3::Forward(), Vector3::Down()},  // x before y: still down
      {{0, 90, 90}, Vector3::Up(), Vector3::Forward()},    // z before y
      {{30, 0, 0}, Vector3::Forward(), {0.f, -0.5f, 0.8660254f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "euler " << c.euler.x << "," << c.euler.y << "," << c.euler.z);
    ExpectVec(Quaternion::Euler(c.euler) * c.input, c.expected);
  }
}

TEST(Rotation, EulerAnglesAreReportedInZeroTo360) {
  struct Case {
    Vector3 in;
    Vector3 out;
  };
  const Case cases[] = {
      {{-10, 0, 0}, {350, 0, 0}},
      {{30, 200, -45}, {30, 200, 315}},
      {{0, 360, 0}, {0, 0, 0}},
      {{10, -90, 20}, {10, 270, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
    const Vector3 e = Quaternion::Euler(c.in).EulerAngles();
    for (float v : {e.x, e.y, e.z}) {
      EXPECT_GE(v, 0.f);
      EXPECT_LT(v, 360.f);
    }
    // The comparison does not wrap, so an expected 0 that came back as 359.9999 would fail here.
    ExpectVec(e, c.out, 1e-3f);
  }
}

TEST(Rotation, EulerAnglesAtStraightUpStillRoundTrip) {
  // At a pitch of -90 yaw and roll turn about the same line, so many angle triples describe one
  // rotation. Only the rotation is compared, not the angles.
  const Quaternion q = Quaternion::Euler(-90, 30, 0);
  ExpectSameRotation(Quaternion::Euler(q.EulerAngles()), q, 1e-4f);
}

TEST(Rotation, LookRotationKeepsUpClosestToY) {
  ExpectSameRotation(Quaternion::LookRotation(Vector3::Right()), Quaternion::Euler(0, 90, 0));
  ExpectSameRotation(Quaternion::LookRotation({1, 1, 0}), Quaternion::Euler(315, 90, 0));
  ExpectSameRotation(Quaternion::LookRotation(Vector3::Forward(), Vector3::Right()), Quaternion::Euler(0, 0, 270));
  // Up of the result lies in the vertical plane through forward and leans toward +y.
  const Quaternion q = Quaternion::LookRotation({3, -1, 2});
  const Vector3 up = q * Vector3::Up();
  EXPECT_GT(up.y, 0.f);
  // The cross product is the horizontal axis square to forward; a zero dot means up has no
  // sideways tilt.
  EXPECT_NEAR(Vector3::Dot(Vector3::Cross(Vector3::Up(), Vector3(3, -1, 2).Normalized()).Normalized(), up), 0.f, 1e-5f);
  ExpectVec(q * Vector3::Forward(), Vector3(3, -1, 2).Normalized());
}

TEST(Rotation, LookRotationStraightUpOrDownIsValid) {
  for (Vector3 dir : {Vector3::Up(), Vector3::Down()}) {
    // Forward is parallel to y here, so a cross product of the two vanishes and gives no right
    // axis.
    const Quaternion q = Quaternion::LookRotation(dir);
    ExpectVec(q * Vector3::Forward(), dir);
    EXPECT_NEAR(Quaternion::Dot(q, q), 1.f, 1e-5f);
  }
  EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
}

TEST(Rotation, SlerpTakesTheShortArcAndClamps) {
  ExpectSameRotation(Quaternion::Slerp(Quaternion::Identity(), Quaternion::Euler(0, 90, 0), 0.5f),
                     Quaternion::Euler(0, 45, 0));
  // From 350 to 10 the short arc is 20 degrees through 0; the long one would have its middle at
  // 180.
  ExpectSameRotation(Quaternion::Slerp(Quaternion::Euler(0, 350, 0), Quaternion::Euler(0, 10, 0), 0.5f),
                     Quaternion::Identity());
  ExpectSameRotation(Quaternion::Slerp(Quaternion::Identity(), Quaternion::Euler(0, 90, 0), 2.f),
                     Quaternion::Euler(0, 90, 0));
  // Constant angular rate: a quarter of the way is a quarter of the angle.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(),
                                Quaternion::Slerp(Quaternion::Identity(), Quaternion::Euler(0, 0, 120), 0.25f)),
              30.f, 1e-3f);
}

TEST(Rotation, CrossFollowsTheLeftHandedConvention) {
  EXPECT_EQ(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right());
  // A positive rotation about z raises +x toward +y: the vehicle's nose goes up.
  ExpectVec(Quaternion::AngleAxis(90, Vector3::Forward()) * Vector3::Right(), Vector3::Up());
}

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  const std::pair<double, double> cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {3.5, 4},  {-2.5, -2},
                                             {-3.5, -4}, {2.4999, 2}, {2.5001, 3}, {-0.4, 0}, {7, 7}};
  for (auto [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(Mathf::RoundHalfEven(in), out);
  }
  EXPECT_EQ(Mathf::RoundToInt(6.5f), 6);
  EXPECT_EQ(Mathf::RoundToInt(-0.5f), 0);
}

TEST(NumberText, IgnoresTheLocale) {
  // Try a comma-decimal locale if the machine has one; the text must not change.
  const char* old = std::setlocale(LC_ALL, nullptr);
  // A later setlocale call may overwrite the text the returned pointer refers to, so it is copied
  // first.
  const std::string saved = old ? old : "C";
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "C"}) {
    // A locale that is not installed yields null and changes nothing; "C" exists everywhere, so
    // the checks run at least once.
    if (!std::setlocale(LC_ALL, name)) continue;
    SCOPED_TRACE(name);
    EXPECT_EQ(FormatFloat(0.1f), "0.1");
    EXPECT_EQ(FormatFloat(-1234567.f), "-1234567");
    // 3.25 is exact in binary, so this is a true tie and goes to the even digit.
    EXPECT_EQ(FormatFixed(3.25, 1), "3.2");
    EXPECT_EQ(ParseFloat("2.5"), 2.5f);
  }
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(NumberText, FormsAndParses) {
  EXPECT_EQ(FormatFloat(1e20f), "1e+20");
  EXPECT_EQ(FormatFloat(0.f), "0");
  EXPECT_EQ(FormatPadded(5, 2), "05");
  EXPECT_EQ(FormatPadded(123, 2), "123");
  EXPECT_EQ(FormatPadded(-7, 2), "-07");
  EXPECT_EQ(ParseFloat(FormatFloat(0.1f + 0.2f)), 0.1f + 0.2f);
  // The whole text must be a plain finite number: spaces, a leading plus and trailing characters
  // are refused.
  for (const char* bad : {"", "-", "1,5", "nan", "inf", " 1", "1 ", "+1", "1.0x"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseFloat(bad).has_value());
  }
  EXPECT_EQ(ParseInt("-42"), -42);
  EXPECT_FALSE(ParseInt("4.2").has_value());
}
