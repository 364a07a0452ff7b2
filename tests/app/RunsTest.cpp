// Runs worth keeping, through the ridgerun program: the record book after three finishes, the
// best run exported to a run file, raced as the ghost, replayed to its finish, and bad run files
// refused with one line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/runs/RecordBook.h"
#include "support/RunRidgerun.h"

namespace {

using testsupport::ReadAll;
using testsupport::RunRidgerunIn;
using testsupport::TempDir;

const std::filesystem::path kSource = RIDGERUN_SOURCE_DIR;
const std::string kSolution = (kSource / "content/solutions/QuadCoast/Level1.txt").string();

// The string that follows `head` in `text`, up to its closing quote ("" when `head` is absent).
std::string StringAfter(const std::string& text, const std::string& head) {
  const size_t at = text.find(head);
  if (at == std::string::npos) return "";
  const size_t start = at + head.size();
  return text.substr(start, text.find('"', start) - start);
}

// The value of `key` in store-dump's output ("" when absent).
std::string DumpedText(const std::string& dump, const std::string& key) {
  return StringAfter(dump, "\"" + key + "\": {\"type\": \"text\", \"value\": \"");
}

// x of the ghost in a trace line, or NaN when no ghost rides.
double GhostX(const std::string& line) {
  const std::string head = "\"ghost\":{\"position\":[";
  const size_t at = line.find(head);
  if (at == std::string::npos) return std::nan("");
  return std::strtod(line.c_str() + at + head.size(), nullptr);
}

double Field(const std::string& line, const std::string& name) {
  const size_t at = line.find("\"" + name + "\":");
  return at == std::string::npos ? std::nan("") : std::strtod(line.c_str() + at + name.size() + 3, nullptr);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class Runs : public ::testing::Test {
protected:
  // Level 1 of QuadCoast ridden to the finish by its solution at `frameTime`, into the test's store.
  void Finish(const std::string& frameTime) {
    const auto r = RunRidgerunIn(
        dir.Path(), {"--edition", "QuadCoast", "--ride", "1", "--headless", "--frame-time", frameTime, "--seconds",
                     "120", "--until-finish", "--script", kSolution, "--data-dir", store.string()});
    ASSERT_EQ(r.status, 0) << r.err;
  }

  TempDir dir{"ridgerun-runs"};
  std::filesystem::path store = dir / "store";
};

TEST_F(Runs, ThreeFinishesFillTheRecordBookFastestFirst) {
  // Three frame times ride the same keys to three slightly different times.
  for (const char* frameTime : {"0.0166666666", "0.02", "0.0333333"}) Finish(frameTime);
  const auto dump = RunRidgerunIn(dir.Path(), {"store-dump", "--edition", "QuadCoast", "--data-dir", store.string()});
  ASSERT_EQ(dump.status, 0) << dump.err;
  const std::vector<game::RecordEntry> book = game::ParseRecordBook(DumpedText(dump.out, "records 1"));
  ASSERT_EQ(book.size(), 3u) << dump.out;
  EXPECT_LE(book[0].time, book[1].time);
  EXPECT_LE(book[1].time, book[2].time);
  EXPECT_LT(book[0].time, book[2].time);
  for (const auto& entry : book) EXPECT_EQ(entry.date.size(), 20u) << entry.date;  // 2027-01-02T16:30:00Z
}

TEST_F(Runs, TheBestRunIsExportedRacedAndReplayedToItsFinish) {
  Finish("0.0166666666666667");
  const std::string file = (dir / "level1.run").string();
  const auto exported = RunRidgerunIn(
      dir.Path(), {"export-run", "--edition", "QuadCoast", "--level", "1", "--data-dir", store.string(), file});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const std::string run = ReadAll(file);
  ASSERT_EQ(run.rfind("ridgerun-run 1\nedition QuadCoast\nlevel 1\nvehicle quad\ntime ", 0), 0u) << run.substr(0, 200);
  const double time = std::strtod(run.c_str() + run.find("\ntime ") + 6, nullptr);

  // Raced with nobody riding: the ghost comes out at "GO" (4.5 s) and reaches the finish about
  // the run's time later.
  std::ofstream(dir / "tap.txt") << "3.0 tap 640 360\n";
  const auto raced = RunRidgerunIn(dir.Path(), {"--race", file, "--headless", "--seconds", std::to_string(time + 7.0),
                                                "--script", (dir / "tap.txt").string(), "--trace", "race.jsonl"});
  ASSERT_EQ(raced.status, 0) << raced.err;
  double firstSeen = -1, farthest = -1e9;
  std::vector<std::pair<double, double>> seen;  // (time, x) while the ghost rides in sight
  for (const std::string& line : Lines(ReadAll(dir / "race.jsonl"))) {
    const double x = GhostX(line), t = Field(line, "unscaledTime");
    if (std::isnan(x) || x < -100) continue;  // none yet, or waiting out of sight
    if (firstSeen < 0) firstSeen = t;
    farthest = std::max(farthest, x);
    seen.emplace_back(t, x);
  }
  EXPECT_NEAR(firstSeen, 4.5, 0.2);
  EXPECT_GT(farthest, 500.0) << "the ghost never got near the finish";
  // It gets to its last place, at the finish, the run's time after "GO".
  double reachedAt = -1;
  for (const auto& [t, x] : seen)
    if (reachedAt < 0 && x >= farthest - 0.5) reachedAt = t;
  EXPECT_NEAR(reachedAt - 4.5, time, 0.25);

  // Replayed, with Tab pressed twice for a stretch of slow motion: ends by itself on the run's
  // time, the clock showing it.
  std::ofstream(dir / "slow.txt") << "8 keydown Tab\n8.1 keyup Tab\n10 keydown Tab\n10.1 keyup Tab\n";
  const auto replayed = RunRidgerunIn(
      dir.Path(), {"replay", file, "--headless", "--script", (dir / "slow.txt").string(), "--trace", "replay.jsonl"});
  ASSERT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_NE(replayed.out.find("the replay ended at its finish time"), std::string::npos) << replayed.out;
  const std::vector<std::string> trace = Lines(ReadAll(dir / "replay.jsonl"));
  ASSERT_FALSE(trace.empty());
  for (const std::string& line : trace) {
    const double t = Field(line, "unscaledTime");
    if (t > 8.5 && t < 10) EXPECT_EQ(Field(line, "timeScale"), 0.25) << line.substr(0, 80);
    if (t > 10.5 && t < 12) EXPECT_EQ(Field(line, "timeScale"), 1.0) << line.substr(0, 80);
  }
  const std::string& last = trace.back();
  EXPECT_NE(last.find("\"Canvas/InGameGUI/GameScreen2/RaceGap\":\"FINISH "), std::string::npos) << last;
  EXPECT_NEAR(GhostX(last), farthest, 0.5) << last;
  // The replay keeps nothing: the store it was given nothing of is not created.
  EXPECT_FALSE(std::filesystem::exists(dir / "QuadCoast"));
}

TEST_F(Runs, DamagedForeignAndTamperedFilesAreRefusedWithOneLine) {
  Finish("0.0166666666666667");
  const std::string file = (dir / "level1.run").string();
  ASSERT_EQ(RunRidgerunIn(dir.Path(),
                          {"export-run", "--edition", "QuadCoast", "--level", "1", "--data-dir", store.string(), file})
                .status,
            0);
  const std::string good = ReadAll(file);
  std::string damaged = good;
  damaged[damaged.size() / 2] ^= 0x20;
  std::string tampered = good;
  tampered.replace(tampered.find("\ntime "), 7, "\ntime 1");  // its first digit changed: ten seconds off
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {"damaged.run", damaged, {"--race", "damaged.run"}, "damaged"},
      {"tampered.run", tampered, {"--race", "tampered.run"}, "damaged"},
      {"foreign.run", good, {"--race", "foreign.run", "--edition", "BikeHills"}, "--edition QuadCoast"},
      {"other-level.run", good, {"--race", "other-level.run", "--ride", "2"}, "--ride 1"},
      {"text.run", "just some text\n", {"replay", "text.run"}, "not a Ridgerun run file"},
  };
  for (const auto& c : cases) {
    std::ofstream(dir / c.name, std::ios::binary) << c.text;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--headless", "--seconds", "1"});
    const auto r = RunRidgerunIn(dir.Path(), args);
    EXPECT_EQ(r.status, 2) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.name), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // No best run yet: export says so and writes nothing.
  const auto none = RunRidgerunIn(dir.Path(), {"export-run", "--edition", "QuadCoast", "--level", "2", "--data-dir",
                                               store.string(), (dir / "none.run").string()});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("no best run"), std::string::npos) << none.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "none.run"));
}

}  // namespace

namespace {

// The label at `path` in a trace line, or "" when not shown.
std::string LabelIn(const std::string& line, const std::string& path) {
  return StringAfter(line, "\"" + path + "\":\"");
}

// An input script with every event `by` seconds later.
std::string Shifted(const std::string& script, double by) {
  std::string out;
  for (const std::string& line : Lines(script)) {
    if (line.empty() || line[0] == '#') continue;
    char* rest = nullptr;
    const double t = std::strtod(line.c_str(), &rest);
    out += std::to_string(t + by) + rest + "\n";
  }
  return out;
}

// The trace line of the frame that starts at `seconds`.
std::string LineAt(const std::vector<std::string>& trace, double seconds) {
  for (const std::string& line : trace)
    if (std::fabs(Field(line, "unscaledTime") - seconds) < 1e-3) return line;
  return "";
}

TEST_F(Runs, TheMenusSaveARunListItToRaceAndShowTheRecordBook) {
  // The finish, then SAVE RUN, the level select's records screen, and the race list.
  std::ofstream(dir / "menus.txt") << ReadAll(kSolution) << "43 click Canvas/WinScreen/SaveRun\n"
                                   << "44 click Canvas/WinScreen/LevelSelect\n"
                                   << "46 click Canvas/LevelSelect/Records\n"
                                   << "47 click Canvas/LevelSelect/RecordsPanel/Next\n"
                                   << "48 click Canvas/LevelSelect/RecordsPanel/Back\n"
                                   << "49 click Canvas/LevelSelect/RaceARun\n"
                                   << "50 click Canvas/LevelSelect/RacePanel/Runs/RaceRun1\n"
                                   << Shifted(ReadAll(kSolution), 50.0);
  const auto r =
      RunRidgerunIn(dir.Path(), {"--edition", "QuadCoast", "--ride", "1", "--headless", "--seconds", "84", "--script",
                                 (dir / "menus.txt").string(), "--data-dir", store.string(), "--trace", "menus.jsonl"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> trace = Lines(ReadAll(dir / "menus.jsonl"));
  const std::string saved = LabelIn(LineAt(trace, 43.5), "Canvas/WinScreen/RunMessage");
  EXPECT_EQ(saved.rfind("Best run saved as Level1-", 0), 0u) << saved;
  const std::filesystem::path runs = store / "QuadCoast" / "runs";
  ASSERT_TRUE(std::filesystem::is_directory(runs));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(runs), {}), 1);

  const std::string records = LineAt(trace, 46.5);
  EXPECT_EQ(LabelIn(records, "Canvas/LevelSelect/RecordsPanel/Title"), "LEVEL 1 RECORDS");
  EXPECT_EQ(LabelIn(records, "Canvas/LevelSelect/RecordsPanel/Entries").rfind("1.  00:35:", 0), 0u) << records;
  EXPECT_EQ(LabelIn(LineAt(trace, 47.5), "Canvas/LevelSelect/RecordsPanel/Entries"), "No finishes yet");

  const std::string listed = LabelIn(LineAt(trace, 49.5), "Canvas/LevelSelect/RacePanel/Runs/RaceRun1/Label");
  EXPECT_EQ(listed.rfind("Level 1 - 00:35:", 0), 0u) << listed;
  // Chosen from the list: level 1 loads racing the saved run, ridden again the same way, so at
  // each checkpoint the gap to it shows no time at all, or the hundredth that reading the raced
  // run's time off its recorded frames (60 a second) can be out by.
  std::vector<std::string> gaps;
  for (const std::string& line : trace) {
    const std::string gap = LabelIn(line, "Canvas/InGameGUI/GameScreen2/RaceGap");
    if (!gap.empty() && (gaps.empty() || gaps.back() != gap)) gaps.push_back(gap);
  }
  ASSERT_FALSE(gaps.empty());
  for (const std::string& gap : gaps) EXPECT_TRUE(gap == "0.00 s" || gap == "-0.01 s" || gap == "+0.01 s") << gap;
}

}  // namespace
