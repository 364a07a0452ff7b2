/*
 * Writes, reads and checks run files, and builds one from a level's stored best run. Reading goes
 * from cheap checks to costly ones: size, format line, fields in fixed order, checksum, and last
 * the decoding of the recording, whose length must agree with the finish time. BestRunFile applies
 * the same time check before a run is handed out, so a run it returns also meets that rule on
 * reading. Failures come back as one line of text in the caller's error string.
 */
#include "game/runs/RunFile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/core/FileText.h"
#include "engine/core/NumberText.h"
#include "game/ghost/RecordingText.h"
#include "game/runs/RecordBook.h"

namespace game {
namespace {

// Each byte is mixed in as unsigned: a plain char may be signed, and a byte above 127 would then
// extend to 64 bits and change the hash between platforms. The multiplication is meant to wrap.
uint64_t Fnv1a64(std::string_view bytes) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::string Hex64(uint64_t v) {
  // Sixteen digits and the closing zero. Leading zeros are kept, so the text has a fixed width and
  // can be compared as a string.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

// Walks the file's lines in order; each field line is "<key> <value>".
class Lines {
public:
  explicit Lines(std::string_view text) : m_text(text) {}
  /// The next line without its line feed; nullopt at the end or on a last line without one.
  std::optional<std::string_view> Next() {
    if (m_pos >= m_text.size()) return std::nullopt;
    const size_t end = m_text.find('\n', m_pos);
    // A last line without a line feed counts as no line, so a file cut off in its final line is
    // refused rather than read in part.
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = m_text.substr(m_pos, end - m_pos);
    m_pos = end + 1;
    ++m_number;
    return line;
  }
  int Number() const { return m_number; }
  /// Where the next line starts.
  size_t Pos() const { return m_pos; }
  bool AtEnd() const { return m_pos == m_text.size(); }

private:
  // A view only: the text given to the constructor must outlive this object and the lines it
  // returns.
  std::string_view m_text;
  size_t m_pos = 0;
  int m_number = 0;
};

bool IsVehicleKind(std::string_view v) { return v == "motorbike" || v == "quad"; }

}  // namespace

double RecordingSeconds(const Recording& recording) {
  // Keeps the division below away from a zero or negative rate.
  if (recording.frameRate < 1) return 0.0;
  return static_cast<double>(recording.FrameCount()) / recording.frameRate;
}

bool TimeMatchesRecording(float time, const Recording& recording) {
  if (recording.frameRate < 1 || !std::isfinite(time)) return false;
  // At 60 frames a second three frames are 0.05 s, so the tenth of a second holds; at 10 frames a
  // second they are 0.3 s, which takes over.
  const double tolerance = std::max(0.1, 3.0 / recording.frameRate);
  return std::fabs(static_cast<double>(time) - RecordingSeconds(recording)) <= tolerance;
}

// Fields must stay in the order ParseRunFile takes them. Values go in unescaped, so none may hold
// a line feed.
std::string RunFileText(const RunFile& run) {
  std::string text;
  text.reserve(run.recording.size() + 256);
  text += kRunFileMagic;
  text += ' ';
  text += std::to_string(kRunFileVersion);
  text += "\nedition " + run.edition;
  text += "\nlevel " + std::to_string(run.level);
  text += "\nvehicle " + run.vehicle;
  text += "\ntime " + engine::FormatFloat(run.time);
  text += "\ndate " + run.date;
  text += "\nrecording ";
  text += run.recording;
  text += '\n';
  // The sum is taken once the recording's line feed is in and before the checksum line is added;
  // the reader hashes exactly the same span.
  const std::string sum = Hex64(Fnv1a64(text));
  text += "checksum " + sum + "\n";
  return text;
}

std::optional<RunFile> ParseRunFile(std::string_view text, const std::string& name, std::string& error,
                                    Recording* recordingOut) {
  const auto fail = [&](const std::string& what) -> std::optional<RunFile> {
    error = "run file " + name + ": " + what;
    return std::nullopt;
  };
  if (text.size() > kMaxRunFileBytes)
    return fail("it holds " + engine::ByteSize(text.size()) + "; a run file holds at most " +
                engine::ByteSize(kMaxRunFileBytes));
  Lines lines(text);
  const auto first = lines.Next();
  // The trailing space belongs to the match, so a longer first word such as "ridgerun-runs" is
  // refused.
  const std::string magic = std::string(kRunFileMagic) + ' ';
  if (!first || first->substr(0, magic.size()) != magic)
    return fail("not a Ridgerun run file (its first line should be \"" + magic + std::to_string(kRunFileVersion) +
                "\")");
  const auto version = engine::ParseInt(first->substr(magic.size()));
  if (!version || *version < 1)
    return fail("its format version '" + engine::ShortQuote(first->substr(magic.size())) +
                "' does not read; the file is damaged");
  // Checked before the fields and the checksum, so a newer format is reported as such and not as a
  // damaged file.
  if (*version > kRunFileVersion)
    return fail("it was written by a newer version of the game (run format " + std::to_string(*version) +
                "); update the game to race it");

  RunFile run;
  std::optional<std::string_view> field;
  // Uses up the next line whether or not its key matches, which is what fixes the order of the
  // fields. The key is compared with its space, and the value after it may be empty, so each
  // caller checks the value itself.
  const auto take = [&](std::string_view key) -> std::optional<std::string_view> {
    field = lines.Next();
    const std::string prefix = std::string(key) + ' ';
    if (!field || field->substr(0, prefix.size()) != prefix) return std::nullopt;
    return field->substr(prefix.size());
  };
  const auto missing = [&](std::string_view key) {
    return fail("line " + std::to_string(lines.Number()) + " should be the \"" + std::string(key) +
                "\" field; the file is damaged or was not written by the game");
  };

  const auto edition = take("edition");
  if (!edition || edition->empty()) return missing("edition");
  run.edition = engine::ShortQuote(*edition);
  const auto level = take("level");
  if (!level) return missing("level");
  const auto levelNumber = engine::ParseInt(*level);
  if (!levelNumber || *levelNumber < 1 || *levelNumber > 10)
    return fail("its level '" + engine::ShortQuote(*level) + "' is not a level from 1 to 10");
  run.level = static_cast<int>(*levelNumber);
  const auto vehicle = take("vehicle");
  if (!vehicle) return missing("vehicle");
  if (!IsVehicleKind(*vehicle))
    return fail("its vehicle '" + engine::ShortQuote(*vehicle) + "' is neither \"motorbike\" nor \"quad\"");
  run.vehicle = std::string(*vehicle);
  const auto time = take("time");
  if (!time) return missing("time");
  const auto seconds = engine::ParseFloat(*time);
  if (!seconds || !std::isfinite(*seconds) || *seconds <= 0.f)
    return fail("its time '" + engine::ShortQuote(*time) + "' is not a number of seconds above 0");
  run.time = *seconds;
  const auto date = take("date");
  if (!date) return missing("date");
  run.date = engine::ShortQuote(*date, 64);
  const auto recording = take("recording");
  if (!recording) return missing("recording");
  // Must be read before the checksum line is taken, since taking it moves the position past that
  // line.
  const size_t checksumStart = lines.Pos();  // the checksum covers every byte before its line
  const auto checksum = take("checksum");
  if (!checksum) return missing("checksum");
  if (!lines.AtEnd()) return fail("it goes on after its checksum line; the file is damaged");
  // Compared as text, so the sum has to be written as Hex64 writes it: sixteen lower-case digits.
  if (*checksum != Hex64(Fnv1a64(text.substr(0, checksumStart))))
    return fail("it is damaged: its checksum does not match its contents");

  RecordingTextError readError;
  std::optional<Recording> read = TextToRecording(*recording, &readError);
  if (!read) return fail("its recording does not read (" + readError.ToString() + ")");
  // A matching checksum does not show that the time belongs to the recording. 1609 frames at 60 a
  // second last 26.82 s, so a time of 26.81643 passes and one of 25 is refused.
  if (!TimeMatchesRecording(run.time, *read))
    return fail("its time " + engine::FormatFixed(run.time, 2) + " s does not match its recording, which lasts " +
                engine::FormatFixed(RecordingSeconds(*read), 2) + " s; the file was changed after it was written");
  run.recording = std::string(*recording);
  // Filled only once every check has passed; on failure the caller's recording is left as it was.
  if (recordingOut) *recordingOut = std::move(*read);
  return run;
}

std::optional<RunFile> ReadRunFile(const std::string& path, std::string& error, Recording* recording) {
  std::string text;
  std::string readError;
  if (!engine::ReadFileText(path, kMaxRunFileBytes, text, readError)) {
    error = "run file " + path + ": " + readError;
    return std::nullopt;
  }
  return ParseRunFile(text, path, error, recording);
}

// The text goes to a ".partial" file beside the target, in the same folder so that the rename need
// not cross file systems. Either failure removes that file and leaves an existing target as it
// was.
bool WriteRunFile(const std::string& path, const RunFile& run, std::string& error) {
  const std::string text = RunFileText(run);
  const std::filesystem::path target(path);
  std::filesystem::path temporary = target;
  temporary += ".partial";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Flushed before the test, so that an error in writing out buffered data is seen here and not
    // lost when the stream closes.
    out.flush();
    if (!out) {
      // Saved first, because removing the file may change errno.
      const int code = errno;
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      error = "cannot write the run file " + path + ": " + (code ? std::strerror(code) : "write failed");
      return false;
    }
  }
  std::error_code ec;
  // The block above has closed the stream by now. The rename replaces a file already at the
  // target.
  std::filesystem::rename(temporary, target, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    error = "cannot write the run file " + path + ": " + ec.message();
    return false;
  }
  return true;
}

bool CheckRunFits(const RunFile& run, const std::string& name, std::string_view edition, std::string_view vehicle,
                  int level, std::string& error) {
  // Edition and vehicle come before the level, so a run that differs in both is reported by its
  // edition.
  if (run.edition != edition || run.vehicle != vehicle) {
    error = "run file " + name + ": it is a run of the " + run.edition + " edition (" + run.vehicle + "), not of " +
            std::string(edition) + "; race it with --edition " + run.edition;
    return false;
  }
  if (run.level != level) {
    error = "run file " + name + ": it is a run of level " + std::to_string(run.level) + ", not of level " +
            std::to_string(level) + "; race it with --ride " + std::to_string(run.level);
    return false;
  }
  return true;
}

std::optional<RunFile> BestRunFile(const float* best, const std::string* recording, const std::string* book,
                                   std::string_view edition, std::string_view vehicle, int level, std::string& error) {
  const std::string which = "level " + std::to_string(level) + " of the " + std::string(edition) + " edition";
  // Null pointers stand for values the store does not have; both the time and the recording are
  // needed.
  if (!best || !recording) {
    error = which + " has no best run yet: finish the level from its start first";
    return std::nullopt;
  }
  RecordingTextError readError;
  const std::optional<Recording> read = TextToRecording(*recording, &readError);
  if (!read) {
    error = "the best run of " + which + " does not read (" + readError.ToString() +
            "); finish the level with a new best time to store a new one";
    return std::nullopt;
  }
  // The best time and the stored recording can come from different runs, so they are compared
  // before being put in one file.
  if (!TimeMatchesRecording(*best, *read)) {
    error = "the best time of " + which + ", " + engine::FormatFixed(*best, 2) +
            " s, was set on a run resumed at a checkpoint, which keeps no whole recording (the stored best run "
            "lasts " +
            engine::FormatFixed(RecordingSeconds(*read), 2) +
            " s); finish the level from its start with a new best time";
    return std::nullopt;
  }
  RunFile run;
  run.edition = std::string(edition);
  run.level = level;
  run.vehicle = std::string(vehicle);
  run.time = *best;
  run.recording = *recording;
  // When the best time was ridden, from the record book; else now.
  run.date = UtcNowText();
  if (book)
    for (const RecordEntry& entry : ParseRecordBook(*book))
      if (entry.time == *best) {
        run.date = entry.date;
        break;
      }
  return run;
}

std::string SavedRunName(int level) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  // Fills the local struct, unlike gmtime, which returns shared static storage.
  gmtime_r(&now, &utc);
  char stamp[32];
  // Year first and zero-padded, so the names of one level's runs sort by the time they were saved.
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  return "Level" + std::to_string(level) + "-" + stamp + ".run";
}

std::string UtcNowText() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace game
