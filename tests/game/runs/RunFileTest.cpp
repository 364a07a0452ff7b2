// Run files and the record book: what is written reads back, and every kind of bad file is
// refused with one line naming the file and the problem.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/ghost/PlayButton.h"
#include "game/ghost/RecordingText.h"
#include "game/ghost/VectorText.h"
#include "game/runs/RecordBook.h"
#include "game/runs/RunFile.h"
#include "support/RunRidgerun.h"

namespace {

// A ride along x at 10 m/s, positions synced every sixth frame, `seconds` long at 60 frames/s.
game::Recording Ride(float seconds) {
  // A ride's length is set by its last frame, not its last position. For 12.5 s, frames is 750,
  // positions fall on frames 0, 6 and so on up to 744, and the empty input on frame 749 stretches
  // the recording to the full 12.50 s that a refusal message below quotes.
  game::Recording r;
  // Adding a half before the cast rounds to the nearest frame, so a product just under a whole
  // number does not lose one.
  const int frames = static_cast<int>(seconds * 60.f + 0.5f);
  for (int i = 0; i < frames; i += 6) r.AddProperty(i, {"position", game::VectorToText({10.f * i / 60.f, 0.5f, 0.f})});
  r.AddInput(frames - 1, {});
  return r;
}

// The time is passed apart from the recording so that a test can make the two disagree.
game::RunFile RunOf(const game::Recording& recording, float time) {
  game::RunFile run;
  run.edition = "QuadCoast";
  run.level = 3;
  run.vehicle = "quad";
  run.time = time;
  run.date = "2027-01-02T16:30:00Z";
  run.recording = game::RecordingToText(recording);
  return run;
}

// The file's text with its checksum line made to fit again, as someone editing it on purpose
// would: the same hash as the game's (FNV-1a, 64 bits, of every byte before the line).
std::string Resealed(std::string text) {
  // Searches from the end because the checksum line is the last one; the same word earlier in the
  // text must not cut it short.
  text = text.substr(0, text.rfind("checksum "));
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : text) {
    // Where char is signed, a byte above 0x7f would sign-extend without this cast and flip the
    // hash's upper bits too.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  // Sixteen zero-padded hex digits and the terminator.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return text + "checksum " + hex + "\n";
}

TEST(RunFile, WhatIsWrittenReadsBackWithItsRecording) {
  const game::Recording ride = Ride(12.5f);
  const game::RunFile run = RunOf(ride, 12.48f);
  const std::string text = game::RunFileText(run);
  // rfind from position 0 matches only at the start, so this pins the order and spelling of the
  // header fields.
  EXPECT_EQ(text.rfind("ridgerun-run 1\nedition QuadCoast\nlevel 3\nvehicle quad\ntime 12.48\n", 0), 0u) << text;
  std::string error;
  game::Recording read;
  // The run says 12.48 s while its recording lasts 12.50 s: a gap this small must still be
  // accepted.
  const auto back = game::ParseRunFile(text, "a.run", error, &read);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->edition, "QuadCoast");
  EXPECT_EQ(back->level, 3);
  EXPECT_EQ(back->vehicle, "quad");
  // Exact equality on purpose: the decimal text has to read back to the same float.
  EXPECT_EQ(back->time, 12.48f);
  EXPECT_EQ(back->date, "2027-01-02T16:30:00Z");
  EXPECT_EQ(back->recording, run.recording);
  EXPECT_EQ(read, ride);
}

TEST(RunFile, BadFilesAreRefusedWithOneLineNamingTheProblem) {
  const std::string good = game::RunFileText(RunOf(Ride(12.5f), 12.5f));
  std::string flipped = good;
  // Offset 13 is the second digit, so 60 becomes 61. The recording stays well formed and only the
  // checksum can tell.
  flipped[good.find("\"frameRate\":60") + 13] = '1';  // a byte of the recording changed
  std::string editedTime = good;
  editedTime.replace(editedTime.find("time 12.5"), 9, "time 9.5");
  // Only the first line changes and the checksum is left stale, yet the version message is
  // expected: the format number has to be judged before the checksum.
  const std::string newer = "ridgerun-run 2" + good.substr(good.find('\n'));
  std::string badRecording = good;
  badRecording.replace(badRecording.find("recording {"), 11, "recording [");
  // Each message belongs to the first check that should fail. Edits left unsealed stop at the
  // checksum, so the two resealed cases are the ones that reach the checks on the recording behind
  // it.
  const struct {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"empty", "", "not a Ridgerun run file"},
      {"another file", "{\"frameRate\":60}\n", "not a Ridgerun run file"},
      {"a newer format", newer, "newer version of the game"},
      {"cut before the checksum", good.substr(0, good.find("checksum")), "should be the \"checksum\" field"},
      {"cut in the middle", good.substr(0, good.size() / 2), "should be the \"recording\" field"},
      {"a flipped byte", flipped, "damaged: its checksum does not match"},
      {"an edited time, checksum left", editedTime, "damaged: its checksum does not match"},
      {"an edited time, resealed", Resealed(editedTime), "does not match its recording, which lasts 12.50 s"},
      {"a recording that does not read, resealed", Resealed(badRecording), "its recording does not read"},
      {"trailing lines", good + "more\n", "goes on after its checksum line"},
  };
  for (const auto& c : cases) {
    std::string error;
    // No recording is asked for here, yet a bad one must still be refused.
    EXPECT_FALSE(game::ParseRunFile(c.text, "x.run", error)) << c.what;
    EXPECT_NE(error.find("run file x.run: "), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": " << error;
  }
}

TEST(RunFile, OversizedAndMissingFilesAreRefusedBeforeReading) {
  testsupport::TempDir dir("ridgerun-runfile");
  std::string error;
  EXPECT_FALSE(game::ReadRunFile((dir / "none.run").string(), error));
  EXPECT_NE(error.find("none.run"), std::string::npos) << error;
  {
    std::ofstream big(dir / "big.run", std::ios::binary);
    // Seeking to the limit and writing one byte makes the file exactly one byte too long. The
    // enclosing block closes the stream before the file is read.
    big.seekp(static_cast<std::streamoff>(game::kMaxRunFileBytes));
    big.put('x');
  }
  EXPECT_FALSE(game::ReadRunFile((dir / "big.run").string(), error));
  EXPECT_NE(error.find("at most"), std::string::npos) << error;
  // Written whole, under its name only: no temporary file left beside it.
  ASSERT_TRUE(game::WriteRunFile((dir / "ok.run").string(), RunOf(Ride(3.f), 3.f), error)) << error;
  EXPECT_TRUE(game::ReadRunFile((dir / "ok.run").string(), error)) << error;
  EXPECT_FALSE(std::filesystem::exists(dir / "ok.run.partial"));
}

TEST(RunFile, ARunFitsOnlyItsOwnEditionAndLevel) {
  const game::RunFile run = RunOf(Ride(3.f), 3.f);
  std::string error;
  EXPECT_TRUE(game::CheckRunFits(run, "r.run", "QuadCoast", "quad", 3, error)) << error;
  // The level matches here, so the edition and vehicle alone must cause the refusal, and the
  // message must give the option that would fit.
  EXPECT_FALSE(game::CheckRunFits(run, "r.run", "BikeHills", "motorbike", 3, error));
  EXPECT_NE(error.find("--edition QuadCoast"), std::string::npos) << error;
  EXPECT_FALSE(game::CheckRunFits(run, "r.run", "QuadCoast", "quad", 4, error));
  EXPECT_NE(error.find("level 3, not of level 4"), std::string::npos) << error;
}

TEST(RunFile, TheMomentARunReachesAPlaceIsReadBetweenItsSyncedPositions) {
  const game::Recording ride = Ride(10.f);  // 10 m/s, synced every 0.1 s
  EXPECT_NEAR(*game::RecordingTimeAtX(ride, 0.f), 0.f, 1e-4f);
  EXPECT_NEAR(*game::RecordingTimeAtX(ride, 25.f), 2.5f, 1e-4f);
  // The syncs around it are 25 m at 2.5 s and 26 m at 2.6 s; 0.37 of the way between them gives
  // 2.537 s.
  EXPECT_NEAR(*game::RecordingTimeAtX(ride, 25.37f), 2.537f, 1e-4f);  // between two syncs
  // The last synced position is 99 m, at frame 594, so the result is empty rather than
  // extrapolated.
  EXPECT_FALSE(game::RecordingTimeAtX(ride, 500.f));
}

TEST(RecordBook, KeepsTheFastestTenInOrderAndDropsWhatDoesNotRead) {
  std::vector<game::RecordEntry> book;
  // The result is the new entry's place counted from 1, or 0 when it is not kept.
  EXPECT_EQ(game::AddRecord(book, {30.f, "2027-01-01T10:00:00Z"}), 1);
  EXPECT_EQ(game::AddRecord(book, {20.f, "2027-01-01T10:05:00Z"}), 1);
  EXPECT_EQ(game::AddRecord(book, {30.f, "2027-01-01T10:10:00Z"}), 3);  // a tie goes after the earlier
  EXPECT_EQ(game::RecordBookText(book), "20 2027-01-01T10:05:00Z; 30 2027-01-01T10:00:00Z; 30 2027-01-01T10:10:00Z");
  EXPECT_EQ(game::ParseRecordBook(game::RecordBookText(book)), book);
  // Times 10 to 19 all beat the three entries already there, so 20, 30 and 30 are pushed out of
  // the full book.
  for (int i = 0; i < 10; ++i) game::AddRecord(book, {10.f + i, "2027-01-02T00:00:00Z"});
  ASSERT_EQ(book.size(), game::kRecordBookSize);
  EXPECT_EQ(book.front().time, 10.f);
  EXPECT_EQ(book.back().time, 19.f);
  EXPECT_EQ(game::AddRecord(book, {25.f, "2027-01-02T00:00:00Z"}), 0);  // slower than a full book
  // A damaged text keeps what reads, sorted.
  const auto read = game::ParseRecordBook(
      "31.5 2027-01-01T10:00:00Z; garbage; 12 ; -4 2027-01-01T00:00:00Z; "
      "nan 2027-01-01T00:00:00Z; 12.25 2027-01-03T09:00:00Z");
  // Dropped are the entry with no time, the one with no date, the negative time and the nan, which
  // would compare false with everything and upset the sorting. The two left stand in the text
  // slowest first, so their order below shows the sort.
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].time, 12.25f);
  EXPECT_EQ(read[1].time, 31.5f);
}

}  // namespace
