#pragma once
// The record book: the best ten finishes of each level, with when they were ridden. The store
// keeps it as the text "records " + N, one entry a finish, fastest first, "; " between entries:
//   "26.81643 2027-01-02T16:30:00Z; 27.5 2027-01-02T16:41:07Z"
// Equal times keep the earlier finish first. An entry that does not read is dropped on reading
// (the rest of the book stays), so a damaged text never stops a finish from being recorded.

#include <string>
#include <string_view>
#include <vector>

namespace game {

struct RecordEntry {
  float time = 0.f;  ///< finish time, seconds
  std::string date;  ///< UTC, "2027-01-02T16:30:00Z"

  bool operator==(const RecordEntry&) const = default;
};

/// How many finishes a level's book keeps.
inline constexpr size_t kRecordBookSize = 10;

/// The entries of a stored book text, fastest first; entries that do not read are left out.
std::vector<RecordEntry> ParseRecordBook(std::string_view text);
/// The stored text of `entries` (in their order).
std::string RecordBookText(const std::vector<RecordEntry>& entries);
/// Adds `entry` in its place by time (after entries of the same time) and keeps the fastest
/// kRecordBookSize. Returns its place from 1, or 0 when it is slower than a full book.
int AddRecord(std::vector<RecordEntry>& entries, const RecordEntry& entry);

}  // namespace game
