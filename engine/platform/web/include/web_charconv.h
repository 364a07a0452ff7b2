// The floating-point conversions of <charconv> for the browser build, over the C library, which
// rounds correctly both ways. Emscripten 3.1.6's C++ library converts integers only; the
// browser's <charconv> (beside this file) hands these out as std::to_chars and std::from_chars.
// They write and read the same texts as the desktop's library (a test compares them there):
//  - Shortest: the shortest text that reads back as the same value, fixed or scientific,
//    whichever is shorter (fixed on a tie; a whole number in full);
//  - Printf: printf's %f, %e or %g at a precision;
//  - Parse: a decimal number (no leading '+' or spaces), "inf", "infinity" or "nan" in any case;
//    a result rounded to zero or infinity is out of range and leaves `value` as it was.
#pragma once

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine::web {

inline std::to_chars_result Copy(char* first, char* last, const char* text, size_t n) {
  if (size_t(last - first) < n) return {last, std::errc::value_too_large};
  std::memcpy(first, text, n);
  return {first + n, std::errc()};
}

template <class T>
T ReadBack(const char* text) {
  if constexpr (sizeof(T) == sizeof(float))
    return std::strtof(text, nullptr);
  else
    return std::strtod(text, nullptr);
}

template <class T>
std::to_chars_result Shortest(char* first, char* last, T value) {
  char text[64];
  if (std::isnan(value)) return Copy(first, last, std::signbit(value) ? "-nan" : "nan", std::signbit(value) ? 4 : 3);
  if (std::isinf(value)) return Copy(first, last, value < 0 ? "-inf" : "inf", value < 0 ? 4 : 3);
  if (value == 0) return Copy(first, last, std::signbit(value) ? "-0" : "0", std::signbit(value) ? 2 : 1);
  // The fewest significant digits that read back as the value.
  constexpr int kMaxDigits = sizeof(T) == sizeof(float) ? 9 : 17;
  char sci[64];
  for (int digits = 1; digits <= kMaxDigits; ++digits) {
    std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
    if (ReadBack<T>(sci) == value) break;
  }
  // sci is "-d.ddde+XX": split it into its sign, digits and exponent.
  const bool negative = sci[0] == '-';
  const char* p = sci + (negative ? 1 : 0);
  std::string digits;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  const int exponent = std::atoi(p + 1);
  // Scientific as printf writes it: d[.ddd]e±XX.
  std::string scientific = negative ? "-" : "";
  scientific += digits[0];
  if (digits.size() > 1) scientific += "." + digits.substr(1);
  char exp[16];
  std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  scientific += exp;
  // Fixed: the same digits with the point moved, zeros filled in.
  std::string fixed = negative ? "-" : "";
  const int point = exponent + 1;  // digits before the point
  if (point <= 0) {
    fixed += "0." + std::string(size_t(-point), '0') + digits;
  } else if (size_t(point) >= digits.size()) {
    // A whole number is written with all its digits, exactly (as the desktop's library does),
    // not the shortest digits padded with zeros; the length is the same either way.
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
    fixed = text;
  } else {
    fixed += digits.substr(0, size_t(point)) + "." + digits.substr(size_t(point));
  }
  const std::string& best = fixed.size() <= scientific.size() ? fixed : scientific;
  std::snprintf(text, sizeof text, "%s", best.c_str());
  return Copy(first, last, text, best.size());
}

template <class T>
std::to_chars_result Printf(char* first, char* last, T value, std::chars_format format, int precision) {
  const char* pattern = format == std::chars_format::fixed        ? "%.*f"
                        : format == std::chars_format::scientific ? "%.*e"
                                                                  : "%.*g";
  if (format == std::chars_format::hex) pattern = "%.*a";
  const int n = std::snprintf(nullptr, 0, pattern, precision, static_cast<double>(value));
  if (n < 0 || n > last - first) return {last, std::errc::value_too_large};
  std::string text(size_t(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), pattern, precision, static_cast<double>(value));
  return Copy(first, last, text.data(), size_t(n));
}

inline bool SameWord(const char* p, const char* last, const char* word) {
  for (; *word; ++word, ++p)
    if (p >= last || (*p | 0x20) != *word) return false;
  return true;
}

template <class T>
std::from_chars_result Parse(const char* first, const char* last, T& value, std::chars_format format) {
  const char* p = first;
  if (p < last && *p == '-') ++p;
  // inf, infinity, nan
  if (p < last && ((*p | 0x20) == 'i' || (*p | 0x20) == 'n')) {
    const bool negative = p != first;
    if (SameWord(p, last, "infinity")) {
      value = negative ? -T(INFINITY) : T(INFINITY);
      return {p + 8, std::errc()};
    }
    if (SameWord(p, last, "inf")) {
      value = negative ? -T(INFINITY) : T(INFINITY);
      return {p + 3, std::errc()};
    }
    if (SameWord(p, last, "nan")) {
      value = negative ? -T(NAN) : T(NAN);
      return {p + 3, std::errc()};
    }
    return {first, std::errc::invalid_argument};
  }
  const char* digitsStart = p;
  int digitCount = 0;
  while (p < last && *p >= '0' && *p <= '9') ++p, ++digitCount;
  if (p < last && *p == '.') {
    ++p;
    while (p < last && *p >= '0' && *p <= '9') ++p, ++digitCount;
  }
  if (digitCount == 0) return {first, std::errc::invalid_argument};
  (void)digitsStart;
  const char* end = p;
  if (format != std::chars_format::fixed && p < last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q < last && (*q == '+' || *q == '-')) ++q;
    if (q < last && *q >= '0' && *q <= '9') {
      while (q < last && *q >= '0' && *q <= '9') ++q;
      end = q;
    }
  }
  if (format == std::chars_format::scientific && end == p) return {first, std::errc::invalid_argument};
  const std::string text(first, end);
  errno = 0;
  const T v = ReadBack<T>(text.c_str());
  // The C library reports a subnormal result as out of range too; only a result that is gone
  // (rounded to zero or to infinity) is.
  if (errno == ERANGE && (v == 0 || std::isinf(v))) return {end, std::errc::result_out_of_range};
  value = v;
  return {end, std::errc()};
}

}  // namespace engine::web
