#pragma once
// Number text that never depends on the locale: "." is the decimal separator, no grouping.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Shortest text that reads back as exactly `v` ("1", "0.1", "1e+20", "-0"); "NaN", "Infinity".
std::string FormatFloat(float v);
/// Shortest round-trip text of a double, same rules as FormatFloat.
std::string FormatDouble(double v);
/// Fixed-point text with `decimals` digits after the point, halves to even as printf does.
std::string FormatFixed(double v, int decimals);
/// Zero-padded integer of at least `width` digits ("{0:D2}" of 5 is "05"); a minus sign precedes.
std::string FormatPadded(long long v, int width);

/// Reads a whole text as a float (decimal or exponent form, optional leading '-'); nothing else.
std::optional<float> ParseFloat(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);
/// Reads a whole text as a decimal integer.
std::optional<long long> ParseInt(std::string_view text);

}  // namespace engine
