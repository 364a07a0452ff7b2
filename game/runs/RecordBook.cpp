/*
 * Turns a level's record book between its stored text and a sorted list of finishes, and slots new
 * finishes into that list. Parsing is forgiving and sorts what it keeps, which gives AddRecord the
 * ascending order its binary search depends on; the text is then written back in list order.
 */
#include "game/runs/RecordBook.h"

#include <algorithm>
#include <cmath>

#include "engine/core/NumberText.h"

namespace game {
namespace {

// A date as the game writes it: digits, '-', ':', 'T' and 'Z' only, so that it never holds the
// book's separators.
bool IsDateText(std::string_view date) {
  if (date.empty() || date.size() > 32) return false;
  return std::all_of(date.begin(), date.end(),
                     [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == ':' || c == 'T' || c == 'Z'; });
}

}  // namespace

std::vector<RecordEntry> ParseRecordBook(std::string_view text) {
  std::vector<RecordEntry> entries;
  size_t pos = 0;
  // The cap counts kept entries, so a dropped one takes up no place.
  while (pos < text.size() && entries.size() < kRecordBookSize) {
    size_t end = text.find(';', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view item = text.substr(pos, end - pos);
    pos = end + 1;
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    const size_t space = item.find(' ');
    if (space == std::string_view::npos) continue;
    const auto time = engine::ParseFloat(item.substr(0, space));
    const std::string_view date = item.substr(space + 1);
    if (!time || !std::isfinite(*time) || *time <= 0.f || !IsDateText(date)) continue;
    entries.push_back({*time, std::string(date)});
  }
  // A stable sort keeps equal times in their stored order, earlier finish first.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const RecordEntry& a, const RecordEntry& b) { return a.time < b.time; });
  return entries;
}

std::string RecordBookText(const std::vector<RecordEntry>& entries) {
  std::string text;
  for (const RecordEntry& entry : entries) {
    if (!text.empty()) text += "; ";
    text += engine::FormatFloat(entry.time);
    text += ' ';
    // A date that would fail on reading is replaced by zeros, which pass IsDateText; otherwise the
    // whole entry would be lost at the next parse.
    text += IsDateText(entry.date) ? entry.date : std::string("0000-00-00T00:00:00Z");
  }
  return text;
}

int AddRecord(std::vector<RecordEntry>& entries, const RecordEntry& entry) {
  const auto place = std::upper_bound(entries.begin(), entries.end(), entry,
                                      [](const RecordEntry& a, const RecordEntry& b) { return a.time < b.time; });
  // With times 26.8, 27.5 and 27.5, a new 27.5 gets index 2 + 1 = 3 and place 4.
  const size_t index = static_cast<size_t>(place - entries.begin());
  if (index >= kRecordBookSize) return 0;
  entries.insert(place, entry);
  if (entries.size() > kRecordBookSize) entries.resize(kRecordBookSize);
  return static_cast<int>(index) + 1;
}

}  // namespace game
