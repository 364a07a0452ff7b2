/*
 * Converts numbers to and from text with to_chars and from_chars, which ignore the locale.
 * Formatting gives non-finite values fixed spellings; parsing accepts a text only if the number
 * fills it entirely, and otherwise returns an empty optional.
 */
#include "engine/core/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace engine {
namespace {

// Kept generic so that a float is shortened as a float: 0.1f gives "0.1", while widened to double
// it would need many more digits.
template <class T>
std::string FormatShortest(T v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars adds no terminator, so the end pointer sets the length.
  return std::string(buf, res.ptr);
}

// from_chars also takes "inf" and "nan" spellings and hexadecimal-free general forms; only plain
// decimal and exponent forms are numbers here.
bool LooksNumeric(std::string_view t) {
  if (t.empty()) return false;
  size_t i = t[0] == '-' ? 1 : 0;
  if (i >= t.size()) return false;
  // Turns away a leading '+', spaces and words such as "-inf". A lone "." gets through here but is
  // refused by from_chars.
  const char c = t[i];
  return (c >= '0' && c <= '9') || c == '.';
}

template <class T>
std::optional<T> ParseReal(std::string_view text) {
  if (!LooksNumeric(text)) return std::nullopt;
  T v{};
  const auto res = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  // The pointer check rejects leftovers such as "1.5x"; the error check also covers values out of
  // range, such as "1e50" read as a float.
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

}  // namespace

std::string FormatFloat(float v) { return FormatShortest(v); }
std::string FormatDouble(double v) { return FormatShortest(v); }

std::string FormatFixed(double v, int decimals) {
  if (!std::isfinite(v)) return FormatDouble(v);
  // The largest double has 309 digits before the point; with sign and point that leaves room for
  // 89 decimals.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, res.ptr);
}

std::string FormatPadded(long long v, int width) {
  const bool negative = v < 0;
  // Negating in unsigned arithmetic also works for the lowest long long, whose magnitude does not
  // fit the signed type.
  const unsigned long long mag =
      negative ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  std::string digits = std::to_string(mag);
  // The width counts digits only: -5 at width 2 becomes "-05".
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
  return negative ? "-" + digits : digits;
}

std::optional<float> ParseFloat(std::string_view text) { return ParseReal<float>(text); }
std::optional<double> ParseDouble(std::string_view text) { return ParseReal<double>(text); }

std::optional<long long> ParseInt(std::string_view text) {
  long long v = 0;
  if (text.empty()) return std::nullopt;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  // Overflow and trailing characters both give no value, so "12 " is refused.
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

}  // namespace engine
