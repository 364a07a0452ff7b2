#pragma once
// A run file: one ridden run of a level, small and self-describing, to keep, share and race.
// Plain text, one field a line, in this order, each line ending in a line feed:
//
//   ridgerun-run 1                     the format and its version
//   edition QuadCoast                  the edition it was ridden in
//   level 1                            the level, 1 to 10
//   vehicle quad                       the vehicle kind: "motorbike" or "quad"
//   time 26.81643                      the finish time in seconds, as the timer counted it
//   date 2027-01-02T16:30:00Z          when it was ridden (UTC)
//   recording {"frameRate":60,...}     the run's recording text, as the store keeps it
//   checksum 9f3a1c0d5e7b2a48          FNV-1a (64 bits) of every byte before this line, in hex
//
// Reading refuses, with one line naming the problem: a file over kMaxRunFileBytes, another
// format or a newer version, a missing or misplaced field, a damaged file (the checksum does not
// match), a recording that does not read, and a time that does not match the recording's own
// length (an edited file). Whether the run belongs to the edition and level at hand is the
// caller's check (CheckRunFits).

#include <optional>
#include <string>
#include <string_view>

#include "game/ghost/Recording.h"

namespace game {

struct RunFile {
  std::string edition;    ///< the edition's name, such as "QuadCoast"
  int level = 1;          ///< 1 to 10
  std::string vehicle;    ///< "motorbike" or "quad"
  float time = 0.f;       ///< finish time, seconds
  std::string date;       ///< UTC, "2027-01-02T16:30:00Z"
  std::string recording;  ///< the recording text
};

/// The first line's word, and the version this game writes and reads.
inline constexpr std::string_view kRunFileMagic = "ridgerun-run";
inline constexpr int kRunFileVersion = 1;
/// The largest run file read: the longest recording text a run may hold and room for the rest.
inline constexpr size_t kMaxRunFileBytes = (16u << 20) + 4096;

/// The file's text, checksum included.
std::string RunFileText(const RunFile& run);

/// Reads a run file's text. `name` names the file in `error`. The recording is read as well, to
/// check the time against it; on success `recording` (if given) holds it.
std::optional<RunFile> ParseRunFile(std::string_view text, const std::string& name, std::string& error,
                                    Recording* recording = nullptr);

/// Reads the run file at `path` (at most kMaxRunFileBytes). Errors as ParseRunFile, plus a file
/// that cannot be read or is too big.
std::optional<RunFile> ReadRunFile(const std::string& path, std::string& error, Recording* recording = nullptr);

/// Writes `run` to `path` whole or not at all (a temporary file beside it, then renamed).
[[nodiscard]] bool WriteRunFile(const std::string& path, const RunFile& run, std::string& error);

/// False, with one line in `error`, when `run` is not of `edition` (its vehicle `vehicle`) and
/// `level`. `name` names the file.
bool CheckRunFits(const RunFile& run, const std::string& name, std::string_view edition, std::string_view vehicle,
                  int level, std::string& error);

/// Seconds a recording lasts: its frame count over its frame rate (0 for a rate below 1).
double RecordingSeconds(const Recording& recording);

/// Whether a finish time agrees with the recording of the run: within a tenth of a second or
/// three recorded frames, whichever is more (the recorder starts and stops a frame or two apart
/// from the timer).
bool TimeMatchesRecording(float time, const Recording& recording);

/// A level's best run as a run file, from what the store holds: its best time (`best`), the best
/// run's recording text (`recording`) and the record book's text (`book`, for the date; may be
/// null). nullopt with one line in `error` when there is no best run, it does not read, or the
/// best time was set on a run resumed at a checkpoint (which keeps no whole recording).
std::optional<RunFile> BestRunFile(const float* best, const std::string* recording, const std::string* book,
                                   std::string_view edition, std::string_view vehicle, int level, std::string& error);

/// A run file's name for a run saved now: "Level3-20270102-163000.run".
std::string SavedRunName(int level);

/// The current time in UTC as "2027-01-02T16:30:00Z".
std::string UtcNowText();

}  // namespace game
