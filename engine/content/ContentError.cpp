/*
 * Formats content faults as single lines and makes the hints that go into them. SuggestNames ranks
 * candidate names by edit distance. The nearest ones go through Quoted, whose escapes keep control
 * characters out of the message.
 */
#include "engine/content/ContentError.h"

#include <algorithm>
#include <cctype>

namespace engine {

std::string ContentError::Format() const {
  if (file.empty()) return objectPath.empty() ? message : objectPath + ": " + message;
  std::string out = file + ":" + std::to_string(position.line) + ":" + std::to_string(position.column) + ": ";
  if (!objectPath.empty()) out += objectPath + ": ";
  return out + message;
}

namespace {

// Levenshtein distance on lower-cased bytes, enough to catch typos in names.
size_t EditDistance(std::string_view a, std::string_view b) {
  // One row of the distance table is kept and overwritten; `diagonal` saves the value up and to
  // the left before row[j] replaces it. "spead" against "speed" differs in one letter and gives 1.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      const bool same =
          std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1]));
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

constexpr size_t kMaxListed = 12;

}  // namespace

std::string SuggestNames(std::string_view wanted, const std::vector<std::string>& candidates, std::string_view what) {
  if (candidates.empty()) return "";
  // Names this long or this far off are not typos of each other.
  const size_t limit = std::max<size_t>(2, wanted.size() / 3);
  // Starts one above the limit, so if nothing comes within it the test below fails and no name is
  // offered. For "spead" the limit is max(2, 5 / 3) = 2, and "speed" at distance 1 is offered.
  size_t best = limit + 1;
  std::vector<std::string> closest;
  for (const std::string& c : candidates) {
    const size_t d = EditDistance(wanted, c);
    if (d < best) {
      best = d;
      closest.clear();
    }
    if (d == best && std::find(closest.begin(), closest.end(), c) == closest.end()) closest.push_back(c);
  }
  std::string out;
  // Four or more equally near names give no guess, only the list.
  if (best <= limit && closest.size() <= 3) {
    out += "; did you mean ";
    for (size_t i = 0; i < closest.size(); ++i) out += (i ? " or " : "") + Quoted(closest[i]);
    out += "?";
  }
  out += " (" + std::string(what) + ": ";
  for (size_t i = 0; i < candidates.size() && i < kMaxListed; ++i) out += (i ? ", " : "") + candidates[i];
  if (candidates.size() > kMaxListed) out += ", ... " + std::to_string(candidates.size() - kMaxListed) + " more";
  return out + ")";
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

}  // namespace engine
