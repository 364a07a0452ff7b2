// The progress store as the real game meets it: killed at any write around a finish, two games on
// one folder, a store that is a symbolic link, a log damaged after a kill, the ghost after a
// relaunch, the log of a killed run.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "app/Paths.h"
#include "engine/core/Log.h"
#include "engine/store/Store.h"
#include "support/RunRidgerun.h"

namespace fs = std::filesystem;
using testsupport::ReadAll;
using testsupport::RunResult;
using testsupport::TempDir;

namespace {

constexpr game::GameName kEdition = game::GameName::BikeCoast;
const fs::path kSource = RIDGERUN_SOURCE_DIR;
// A stored run the ghost player reads: the "old" best run of the seeded store.
const std::string kOldRun = R"({"frameRate":60,"frames":[]})";

std::vector<std::string> RideToTheFinish(const fs::path& data, const std::vector<std::string>& more = {}) {
  std::vector<std::string> args = {"--edition",  "BikeCoast",
                                   "--ride",     "1",
                                   "--headless", "--seconds",
                                   "400",        "--until-finish",
                                   "--script",   (kSource / "content/solutions/BikeCoast/Level1.txt").string(),
                                   "--data-dir", data.string()};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Environment for a run that is killed at write number `at` below `watched` (0: counted only,
// the count written to `countFile`).
std::vector<std::pair<std::string, std::string>> KillEnv(const fs::path& watched, long at,
                                                         const fs::path& countFile = {}) {
  return {{"LD_PRELOAD", RIDGERUN_KILL_SHIM},
          {"RIDGERUN_KILL_DIR", watched.string()},
          {"RIDGERUN_KILL_AT", std::to_string(at)},
          {"RIDGERUN_KILL_COUNT", countFile.string()}};
}

struct Progress {
  bool ok = false;
  std::string problem;
  std::optional<float> best;
  std::string run;
};

Progress ReadProgress(const fs::path& data) {
  const engine::Store::Snapshot s = engine::Store::ReadSnapshot(ridgerun::EditionStoreFile(data, kEdition));
  Progress p;
  p.ok = s.status == engine::Store::Snapshot::Status::Ok;
  p.problem = s.problem;
  if (auto it = s.values.find("best1"); it != s.values.end()) p.best = std::get<float>(it->second);
  if (auto it = s.values.find("recording 1"); it != s.values.end()) p.run = std::get<std::string>(it->second);
  return p;
}

size_t CountNamed(const fs::path& dir, const std::string& part) {
  size_t n = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().filename().string().find(part) != std::string::npos) ++n;
  return n;
}

}  // namespace

// One finish is one save: the best time, its run, the unlock and the cleared checkpoint. Killed
// at any write of its store, the game leaves the best time and its run both as they were or both
// new, and a store that opens as it is; the log holds every line written before the kill.
TEST(ProgressStore, AKillAtAnyWriteAroundTheFinishLeavesTheBestTimeAndItsRunTogether) {
  TempDir dir("ridgerun-kill");
  const fs::path seed = dir / "seed";
  {
    engine::Log::SetStderr(false);
    auto store = ridgerun::OpenEditionStore(seed, kEdition);
    store->WriteInt("levelMax", 1);
    store->WriteFloat("best1", 999.f);
    store->WriteText("recording 1", kOldRun);
    store->WriteFloat("recording length 1", 0.f);
    engine::Log::SetStderr(true);
  }
  // A whole run first: how many writes it makes, and what a finish stores.
  const fs::path whole = dir / "whole";
  fs::copy(seed, whole, fs::copy_options::recursive);
  const RunResult r = testsupport::RunRidgerunIn(dir.Path(), RideToTheFinish(whole), KillEnv(whole, 0, dir / "count"));
  ASSERT_EQ(r.status, 0) << r.err;
  const long writes = std::stol(ReadAll(dir / "count"));
  const Progress finished = ReadProgress(whole);
  ASSERT_TRUE(finished.best && *finished.best < 999.f);
  ASSERT_NE(finished.run, kOldRun);
  ASSERT_GT(writes, 20);

  // Writes spread over the whole run (most are the finish's: its run's pages go to the log, then
  // into the file), and every one of the last, which close the store.
  std::set<long> points;
  for (long at = std::max(1L, writes - 16); at <= writes; ++at) points.insert(at);
  for (long at = 1; at < writes; at += std::max(1L, writes / 16)) points.insert(at);
  struct Round {
    long at;
    RunResult result;
    fs::path data;
  };
  std::vector<Round> rounds;
  for (long at : points) rounds.push_back({at, {}, dir / ("at" + std::to_string(at))});
  for (Round& round : rounds) fs::copy(seed, round.data, fs::copy_options::recursive);
  // A few runs at a time.
  for (size_t first = 0; first < rounds.size(); first += 4) {
    std::vector<std::future<RunResult>> running;
    for (size_t i = first; i < std::min(rounds.size(), first + 4); ++i) {
      const Round& round = rounds[i];
      running.push_back(std::async(std::launch::async, [&dir, &round] {
        return testsupport::RunRidgerunIn(dir.Path(),
                                          RideToTheFinish(round.data, {"--log", round.data.string() + ".log"}),
                                          KillEnv(round.data, round.at));
      }));
    }
    for (size_t i = first; i < std::min(rounds.size(), first + 4); ++i) rounds[i].result = running[i - first].get();
  }

  int old = 0, renewed = 0;
  for (const Round& round : rounds) {
    SCOPED_TRACE("killed at write " + std::to_string(round.at) + " of " + std::to_string(writes));
    EXPECT_EQ(round.result.status, -1) << "the run was not killed: " << round.result.err;
    const Progress p = ReadProgress(round.data);
    ASSERT_TRUE(p.ok) << p.problem;
    const bool wasOld = p.best == 999.f && p.run == kOldRun;
    const bool isNew = p.best == finished.best && p.run == finished.run;
    EXPECT_TRUE(wasOld || isNew) << "best1 " << (p.best ? std::to_string(*p.best) : "absent") << " with "
                                 << (p.run == kOldRun        ? "the old run"
                                     : p.run == finished.run ? "the new run"
                                                             : "no run");
    old += wasOld;
    renewed += isNew;
    // The log of a killed run holds its lines up to the kill; the finish logs its recording's
    // stop before it saves.
    if (isNew) EXPECT_NE(ReadAll(round.data.string() + ".log").find("StopRecording"), std::string::npos);
    // Opening the store after the kill: nothing is moved aside, nothing is said.
    engine::LogCapture lines;
    auto reopened = ridgerun::OpenEditionStore(round.data, kEdition);
    EXPECT_TRUE(reopened->IsPersistent());
    EXPECT_TRUE(lines.Lines().empty()) << lines.Lines()[0].text;
  }
  EXPECT_GT(old, 0);
  EXPECT_GT(renewed, 0);
}

// A byte flipped in the log a killed game left: every save was copied into the file already,
// so the progress is all there.
TEST(ProgressStore, AFlippedByteInTheLogOfAKilledGameLosesNoProgress) {
  TempDir dir("ridgerun-flip");
  const fs::path data = dir / "data";
  // Killed at its first write after the finish's save: the log still holds that save.
  fs::create_directories(data);
  RunResult r = testsupport::RunRidgerunIn(dir.Path(), RideToTheFinish(dir / "count-run"),
                                           KillEnv(dir / "count-run", 0, dir / "count"));
  ASSERT_EQ(r.status, 0) << r.err;
  const Progress finished = ReadProgress(dir / "count-run");
  const long writes = std::stol(ReadAll(dir / "count"));
  // The close empties the log with its last writes: stop at one of them.
  r = testsupport::RunRidgerunIn(dir.Path(), RideToTheFinish(data), KillEnv(data, writes - 1));
  ASSERT_EQ(r.status, -1);
  const fs::path wal = ridgerun::EditionStoreFile(data, kEdition).string() + "-wal";
  std::string log = ReadAll(wal);
  ASSERT_GT(log.size(), 32u + 24u + 4096u);
  std::fstream(wal, std::ios::in | std::ios::out | std::ios::binary).seekp(32 + 24 + 200).put(log[32 + 24 + 200] ^ 1);
  const Progress p = ReadProgress(data);
  ASSERT_TRUE(p.ok) << p.problem;
  EXPECT_EQ(p.best, finished.best);
  EXPECT_EQ(p.run, finished.run);
}

// Two games started at once on one empty folder (a second launch from the desktop): each either
// keeps the store or says it is in use and keeps nothing; none calls the other's store damaged
// or unwritable, and a game that holds the store keeps its progress whatever the other does.
TEST(ProgressStore, TwoGamesOnOneFolderNeverUndoOrMoveAsideEachOthersProgress) {
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir dir("ridgerun-two");
    const fs::path data = dir / "data";
    auto run = [&] {
      return testsupport::RunRidgerunIn(dir.Path(), {"--edition", "BikeCoast", "--ride", "1", "--headless", "--seconds",
                                                     "2", "--data-dir", data.string()});
    };
    auto a = std::async(std::launch::async, run), b = std::async(std::launch::async, run);
    int kept = 0;
    for (const RunResult& r : {a.get(), b.get()}) {
      EXPECT_EQ(r.err.find("damaged"), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("unreadable"), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("can be read but not written"), std::string::npos) << r.err;
      if (r.status == 0) {
        ++kept;
      } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("is in use by another copy of the game"), std::string::npos) << r.err;
      }
    }
    EXPECT_GE(kept, 1);
    EXPECT_EQ(CountNamed(data, ".damaged-"), 0u);
    const engine::Store::Snapshot s = engine::Store::ReadSnapshot(ridgerun::EditionStoreFile(data, kEdition));
    EXPECT_EQ(std::get<int32_t>(s.values.at("levelMax")), 1);
  }
  // The desktop's second launch while the first holds the store: it says so, and the first's
  // better time and unlocks stay.
  TempDir dir("ridgerun-held");
  const fs::path data = dir / "data";
  auto held = ridgerun::OpenEditionStore(data, kEdition);
  held->WriteInt("levelMax", 4);
  held->WriteFloat("best1", 5.f);
  ASSERT_TRUE(held->Save());
  const RunResult second = testsupport::RunRidgerunIn(dir.Path(), RideToTheFinish(data));
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("is in use by another copy of the game"), std::string::npos) << second.err;
  held.reset();
  const engine::Store::Snapshot s = engine::Store::ReadSnapshot(ridgerun::EditionStoreFile(data, kEdition));
  EXPECT_EQ(std::get<int32_t>(s.values.at("levelMax")), 4);
  EXPECT_EQ(std::get<float>(s.values.at("best1")), 5.f);
}

// A store that is a link to a file elsewhere, and a data folder that is a file: a headless run
// given that folder fails with the store's line, and the file elsewhere keeps its mode and bytes.
TEST(ProgressStore, AStoreThatCannotBeKeptFailsAHeadlessRunAndChangesNothingOutsideItsFolder) {
  TempDir dir("ridgerun-link");
  const fs::path target = dir / "elsewhere.db";
  { engine::Store::Open(target)->WriteInt("levelMax", 3); }
  ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
  const std::string before = ReadAll(target);
  const fs::path own = ridgerun::EditionStoreFile(dir / "data", kEdition);
  fs::create_directories(own.parent_path());
  fs::create_symlink(target, own);
  RunResult r = testsupport::RunRidgerunIn(dir.Path(), RideToTheFinish(dir / "data"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ridgerun: cannot keep progress in "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("is a symbolic link"), std::string::npos) << r.err;
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(ReadAll(target), before);

  std::ofstream(dir / "file.txt") << "not a folder";
  r = testsupport::RunRidgerunIn(dir.Path(), {"--ride", "--headless", "--seconds", "1", "--data-dir", "file.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ridgerun: cannot keep progress in "), std::string::npos) << r.err;
}

// The farthest attempt is the ghost of the next start at its checkpoint, also after the game
// was closed and started again.
TEST(ProgressStore, TheStoredAttemptRidesAsTheGhostAfterARelaunch) {
  TempDir dir("ridgerun-ghost");
  const std::string data = (dir / "data").string();
  // Through the first checkpoint, then a crash: the crash screen stores the attempt.
  RunResult r = testsupport::RunRidgerunIn(
      dir.Path(), {"--edition", "BikeCoast", "--ride", "1", "--headless", "--seconds", "19", "--script",
                   (kSource / "tests/game/rides/level1-checkpoint-crash.txt").string(), "--data-dir", data});
  ASSERT_EQ(r.status, 0) << r.err;
  const engine::Store::Snapshot s = engine::Store::ReadSnapshot(ridgerun::EditionStoreFile(data, kEdition));
  ASSERT_TRUE(s.values.count("CheckPoint1") && s.values.count("recording")) << "no checkpoint and attempt stored";
  std::ofstream(dir / "tap.txt") << "3 tap 640 360\n";
  r = testsupport::RunRidgerunIn(dir.Path(), {"--edition", "BikeCoast", "--ride", "1", "--headless", "--seconds", "5",
                                              "--script", "tap.txt", "--data-dir", data, "--trace", "trace.jsonl"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream trace(dir / "trace.jsonl");
  std::string line, last;
  while (std::getline(trace, line)) last = line;
  EXPECT_NE(last.find("\"ghost\":{\"position\":["), std::string::npos) << last.substr(0, 400);
}
