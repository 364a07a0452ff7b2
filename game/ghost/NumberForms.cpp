#include "game/ghost/NumberForms.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace game {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// to_chars writes printf's lower-case exponent.
void UpperExponent(char* begin, char* end) {
  for (char* p = begin; p < end; ++p)
    if (*p == 'e') {
      *p = 'E';
      return;
    }
}

// Decimal exponent of the first significant digit of a number token that from_chars called out
// of range, to tell an overflow (0 or more) from an underflow (negative).
long long LeadingExponent(std::string_view t) {
  size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  long long position = 0;  // exponent of the first significant digit, before the exponent part
  bool found = false;
  long long intDigits = 0;
  while (i < t.size() && IsDigit(t[i])) {
    if (found) {
      ++intDigits;
    } else if (t[i] != '0') {
      found = true;
      intDigits = 1;
    }
    ++i;
  }
  if (found) position = intDigits - 1;
  if (i < t.size() && t[i] == '.') {
    ++i;
    long long zeros = 0;
    while (i < t.size() && IsDigit(t[i])) {
      if (!found) {
        if (t[i] != '0') {
          found = true;
          position = -(zeros + 1);
        } else {
          ++zeros;
        }
      }
      ++i;
    }
  }
  long long exponent = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    for (; i < t.size() && IsDigit(t[i]); ++i)
      if (exponent < 1000000000) exponent = exponent * 10 + (t[i] - '0');  // saturates far beyond any range
    if (negative) exponent = -exponent;
  }
  return position + exponent;
}

// Writes a fixed form at `out` (no terminating zero: the forms are counted, not terminated) and
// returns its length.
size_t PutForm(std::string_view form, char* out) {
  std::copy(form.begin(), form.end(), out);
  return form.size();
}

}  // namespace

size_t FormatRecordFloat(float value, char* out) {
  if (value == 0.f && !std::signbit(value)) return PutForm("0.0", out);
  if (std::isnan(value)) value = 0.f;
  // The shortest number that reads back as this infinity.
  if (std::isinf(value)) return PutForm(value > 0 ? "1E+39" : "-1E+39", out);
  const auto res =
      std::to_chars(out, out + kNumberFormMaxChars, static_cast<double>(value), std::chars_format::general, 15);
  char* end = res.ptr;
  bool plain = true;
  for (char* p = out; p < end; ++p)
    if (*p == '.' || *p == 'e') plain = false;
  UpperExponent(out, end);
  if (plain) {
    *end++ = '.';
    *end++ = '0';
  }
  return static_cast<size_t>(end - out);
}

size_t FormatVectorComponent(float value, char* out) {
  if (value == 0.f) {
    out[0] = '0';
    return 1;
  }
  if (std::isnan(value)) return PutForm("NaN", out);
  if (std::isinf(value)) return PutForm(value > 0 ? "Infinity" : "-Infinity", out);
  const auto res = std::to_chars(out, out + kNumberFormMaxChars, value, std::chars_format::general, 7);
  UpperExponent(out, res.ptr);
  return static_cast<size_t>(res.ptr - out);
}

std::optional<double> ParseJsonNumber(std::string_view token) {
  double v = 0.0;
  const auto res = std::from_chars(token.data(), token.data() + token.size(), v);
  if (res.ec == std::errc::result_out_of_range) {
    if (LeadingExponent(token) >= 0) return std::nullopt;
    return token.front() == '-' ? -0.0 : 0.0;
  }
  if (res.ec != std::errc() || res.ptr != token.data() + token.size()) return std::nullopt;
  return v;
}

std::optional<float> ParseVectorComponent(std::string_view part) {
  // White space as number parsing commonly allows it: tab, line feed, vertical tab, form feed,
  // carriage return and space.
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  size_t b = 0, e = part.size();
  while (b < e && space(part[b])) ++b;
  while (e > b && space(part[e - 1])) --e;
  std::string_view t = part.substr(b, e - b);

  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  const size_t numberStart = i;
  size_t digits = 0;
  for (; i < t.size() && IsDigit(t[i]); ++i) ++digits;
  if (i < t.size() && t[i] == '.')
    for (++i; i < t.size() && IsDigit(t[i]); ++i) ++digits;
  if (digits == 0) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t expDigits = 0;
    for (; i < t.size() && IsDigit(t[i]); ++i) ++expDigits;
    if (expDigits == 0) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;

  // The sign is dealt with here: from_chars takes no "+" and "-" is simpler to apply after.
  const std::string_view number = t.substr(numberStart);
  float v = 0.f;
  const auto res = std::from_chars(number.data(), number.data() + number.size(), v, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    if (LeadingExponent(number) >= 0) return std::nullopt;
    v = 0.f;
  } else if (res.ec != std::errc() || res.ptr != number.data() + number.size()) {
    return std::nullopt;
  }
  return negative ? -v : v;
}

}  // namespace game
