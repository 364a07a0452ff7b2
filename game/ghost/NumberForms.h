#pragma once
// The number forms of the stored recording text, which never depend on the locale ("." is the
// decimal separator, no grouping). Written with std::to_chars; only the shape of the text
// (upper-case exponent, the ".0" suffix, the choice between plain and exponent form, which
// to_chars makes exactly as printf's %G does) is done by hand.

#include <cstddef>
#include <optional>
#include <string_view>

namespace game {

/// Room that the Format functions below need.
inline constexpr size_t kNumberFormMaxChars = 32;

/// A 32-bit float of the recording text (record time, axis value): widened exactly to 64 bits,
/// rounded to 15 significant digits, exponent form ("1E-05", "2.5E+20") when the first
/// significant digit's decimal exponent is 15 or more or -5 or less, and ".0" appended when
/// the result has neither "." nor "E" ("0.0", "1.0", "-0.0"). The text of a non-finite value
/// is not fixed by the format: NaN is written as 0.0 and infinities as 1E+39 and -1E+39, which
/// read back as the same infinities. Writes to `out`, returns the length.
size_t FormatRecordFloat(float value, char* out);

/// A component of a vector text: rounded to 7 significant digits, no ".0" suffix ("90", "0.5"),
/// exponent form when the value has more than 7 integer digits or is below 0.0001 in magnitude
/// ("1.234568E+07", "1E-05"); zero of either sign is "0". NaN and infinities are written
/// "NaN", "Infinity" and "-Infinity" (a vector text holding them reads back as the zero vector).
size_t FormatVectorComponent(float value, char* out);

/// Reads a JSON number token (already checked against the JSON grammar) as the nearest double.
/// A value too small for a double reads as zero of its sign; nullopt when it is too large.
std::optional<double> ParseJsonNumber(std::string_view token);

/// Reads one part of a vector text: optional white space, optional sign, digits with an
/// optional "." fraction (".5" and "5." included), optional exponent, optional white space.
/// nullopt for anything else and for values beyond the float range; tiny values read as zero.
std::optional<float> ParseVectorComponent(std::string_view part);

}  // namespace game
