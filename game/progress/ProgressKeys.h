#pragma once
// Names of the progress-store keys the flow, the ghost and the course objects read and write. Keys that carry a level
// number are a fixed prefix followed by the number in decimal without leading zeros: "best" and 7 give "best7",
// "recording " and 10 give "recording 10".

#include <string>
#include <string_view>

#include "engine/store/Store.h"

namespace game::ProgressKeys {

/// Highest unlocked level number (integer); created as 1 before the flow's first frame.
inline constexpr std::string_view kLevelMax = "levelMax";
/// Recording of the farthest unfinished attempt at the current level (text).
inline constexpr std::string_view kRecording = "recording";
/// World x of the vehicle's body when kRecording was stored (float, metres).
inline constexpr std::string_view kRecordingDistance = "recording distance";
/// Whole seconds of kRecording (float): frame count / frame rate in integer division.
inline constexpr std::string_view kRecordingLength = "recording length";
/// Recorder time when the last checkpoint was passed (float, seconds).
inline constexpr std::string_view kCurrentTime = "currentTime";
/// Copy of "CheckPoint" + N made when a level was loaded at a checkpoint (text).
inline constexpr std::string_view kCurrentCheckpoint = "CurrentCheckpoint";
/// "LocalSave" once the local-saves button was pressed (text).
inline constexpr std::string_view kCurrentMode = "CurrentMode";

inline constexpr std::string_view kBestPrefix = "best";
inline constexpr std::string_view kCheckPointPrefix = "CheckPoint";
inline constexpr std::string_view kCheckPointTimePrefix = "CheckPointTime";
// The per-level recording keys end in a space before the number: "recording 10".
inline constexpr std::string_view kRecordingPrefix = "recording ";
inline constexpr std::string_view kRecordingDistancePrefix = "recording distance ";
inline constexpr std::string_view kRecordingLengthPrefix = "recording length ";
inline constexpr std::string_view kRecordsPrefix = "records ";

/// `prefix` followed by `level` in decimal.
std::string ForLevel(std::string_view prefix, int level);
/// "CheckPoint" + N: name of the checkpoint object of level N passed last (text).
inline std::string CheckPoint(int level) { return ForLevel(kCheckPointPrefix, level); }
/// "CheckPointTime" + N: the run timer when that checkpoint was passed (float, seconds).
inline std::string CheckPointTime(int level) { return ForLevel(kCheckPointTimePrefix, level); }
/// "best" + N: best finishing time of level N (float, seconds).
inline std::string Best(int level) { return ForLevel(kBestPrefix, level); }
/// "recording " + N: the best run of level N (text of a recording).
inline std::string RecordingOf(int level) { return ForLevel(kRecordingPrefix, level); }
/// "recording distance " + N: world x of the vehicle's body when that run was stored (float).
inline std::string RecordingDistanceOf(int level) { return ForLevel(kRecordingDistancePrefix, level); }
/// "records " + N: the record book of level N, its best ten finishes with their dates (text).
inline std::string Records(int level) { return ForLevel(kRecordsPrefix, level); }
/// "recording length " + N: whole seconds of that run (float).
inline std::string RecordingLengthOf(int level) { return ForLevel(kRecordingLengthPrefix, level); }

/// "levelMax" as the level buttons and the unlock read it: 0 when absent; a stored value below 1
/// or of another type reads as 1, so that a bad value never locks level 1.
int ReadLevelMax(const engine::Store& store);

/// How a save merges each key with the value already in the store's file: "levelMax" only goes
/// up and a best time only goes down, whoever wrote the file last; every other key (a
/// checkpoint, a recording) takes the value written last.
engine::Store::Merge MergeRule(std::string_view key);

}  // namespace game::ProgressKeys
