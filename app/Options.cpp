/*
 * Turns the command line into one Options value or one line of error text. ParseOptions walks the
 * arguments from left to right, with small parsers checking the single values, and tests the rules
 * between options only after the last argument, because options may come in different orders. File
 * and folder names are stored as typed; nothing here opens them. The help text is separate from
 * the parser, so a changed flag or range has to be changed in both.
 */
#include "app/Options.h"

#include <cmath>

#include "engine/core/FileText.h"
#include "engine/core/NumberText.h"
#include "game/bot/NaiveRider.h"
#include "game/flow/Edition.h"

namespace ridgerun {

// The text is a raw string literal: line breaks and indentation print exactly as they stand here,
// and a closing parenthesis followed by a double quote would end it early. The pointer stays valid
// for the whole run and must not be freed.
const char* HelpText() {
  return R"(Ridgerun: physics trial racing against the clock.

usage:
  ridgerun [options]                 play: the title, then (any tap) level 1, in a window (with
                                     no display, the headless engine demo runs instead)
  ridgerun --ride [N | LevelN] [options]
                                     load level N (default 1) through the whole loading routine:
                                     "LOADING", "Tap To Start", a tap, "3", "2", "1", "GO"
  ridgerun --ride COURSE [options]   the same with the course template COURSE (TestHazards, ...)
                                     in level 1's place (its times are stored as level 1's)
  ridgerun --demo [options]          the engine demo scene
  ridgerun --benchmark [N] [options] ride the edition's course N (default 1) by its stored solution as fast
                                     as frames allow (in the window, or offscreen with no display)
                                     and print the frame rate and frame times
  ridgerun soak [--cycles N] [--courses K] [--edition NAME]
                                     N cycles (default 1000) of ride, crash, automatic restart,
                                     reload key and finish over every course (or the first K, or
                                     one edition's) in one headless process, the resident memory
                                     sampled after each; fails (status 1) on a cycle that does not
                                     go through or on memory growth beyond its bounds
  ridgerun check-content [DIR]       check every content file (default: the game's content folder)
  ridgerun build-courses [DIR]       make the level templates from the course descriptions
                                     under DIR/courses (see docs/courses.md)
  ridgerun ghost-text                read a recording text on stdin, write it back in stored form
  ridgerun store-dump [--data-dir DIR] [--edition NAME]
                                     print the edition's progress store as one JSON object,
                                     sorted by key; never changes or creates the store
  ridgerun export-run --level N [--edition NAME] [--data-dir DIR] FILE
                                     write level N's best run to FILE as a run file, to keep,
                                     share, race (--race) and watch (replay)
  ridgerun replay FILE [options]     watch a run file: its level with the run played back by the
                                     chase camera, ending on its finish time (P pause, Tab slow
                                     motion, F free camera moved with the arrows)
  ridgerun --race FILE [--ride N] [options]
                                     ride the run file's level racing that run as the ghost
  ridgerun --help                    this text
  ridgerun --version                 the version, the build's edition and the content folder

options:
  --edition NAME        the edition to run (default: the build's, RIDGERUN_EDITION); one of
                        BikeHills, QuadHills, BikeCoast, QuadCoast, ... QuadRuins
  --headless            run without a window, at a fixed frame time
  --data-dir DIR        keep saved progress in DIR, one store per edition (default:
                        $RIDGERUN_DATA_DIR, else $XDG_DATA_HOME/ridgerun or ~/.local/share/ridgerun;
                        headless runs: a temporary folder, removed at exit)
  --config-dir DIR      keep the settings (volumes, window, keys) in DIR/settings.json (default:
                        $XDG_CONFIG_HOME/ridgerun or ~/.config/ridgerun; headless runs: none,
                        the defaults in memory)
  --frame-time SECONDS  frame length of a headless run (default 0.016666..., from 0.001 to 0.333)
  --seconds N           stop after N seconds of unscaled time
  --script FILE         scripted input: one event a line, "<seconds> <verb> [args]"
  --log FILE            write every log line to FILE with its frame number and time
  --verbose             every log line on the terminal too (else warnings and errors only)
  --trace FILE          write one JSON line per frame describing the game state
  --sound FILE          record a headless run's sound, mixed frame by frame, as a WAV file
                        (16-bit stereo, 44100 Hz: about 10 MB a minute)
  --screenshot FILE     write a PNG of the frame shown at --at SECONDS
  --dump-ui FILE        write the interface tree as JSON at --at SECONDS
  --at SECONDS          when to take the screenshot and the interface dump (unscaled seconds since start)
  --size WxH            screen size in pixels of a headless run, a screenshot or the window
                        (default 1280x720; from 64x64 to 8192x8192)
  --until-finish        end the run a second after the vehicle passes the finish gate; exit
                        status 3 (and the farthest x reached) if it never does
  --bot FILE            the rider bot plays the ride instead of a player and writes the keys it
                        pressed to FILE as an input script (exit status 3 if it did not finish)
  --bot-style N         which of the bot's ways of riding (0, 1, ...; see scripts/find-solutions.sh)
  --naive PATTERN       a naive player rides with a fixed key pattern, tapping at every
                        "Tap To Start" (held, lean-back-1, lean-back-2, lean-forward-2, on-off-0.5,
                        on-off-1, on-off-1.5, on-off-2, on-off-3); one line says whether and on
                        which life it finished (exit status 3 if it did not)
  --lives N             the naive player gives up after N crashes (default: never)
  --watch               rebuild the ridden course from its description whenever the file
                        changes and load it again (a headless run keeps real time)
  --ads WHEN            when the advertising services have an advert ready: never, ready
                        (at once) or after:SECONDS (that long after each request); default
                        never headless, after:60 in a window
  --gles                draw with OpenGL ES 3.0, as phones and tablets do
  --gl                  draw with OpenGL 3.3 core (the default unless the build is for phones)

input scripts (--script FILE): one event a line, "<seconds> <verb> [args]", '#' starts a comment,
times never going backwards; at most 1000 characters a line and 16 MB a file:
  keydown KEY, keyup KEY   a key goes down or up
  tap X Y                  the pointer goes down at pixel (X, Y) and up the next frame
  press X Y                the pointer goes down at (X, Y) and stays down
  release                  the pointer goes up
  click PATH               the button at that object path is pressed and released in one frame
  quit                     the run ends after this frame
  background, foreground   the app goes to the background (play pauses) and comes back
  lowmemory                the system runs short of memory: rebuildable caches are dropped
  padbutton BUTTON down|up a game controller's button: A B X Y Back Start LeftShoulder
                           RightShoulder DpadUp DpadDown DpadLeft DpadRight
  padaxis AXIS VALUE       a stick (LeftX, LeftY: -1 to 1) or trigger (TriggerLeft,
                           TriggerRight: 0 to 1) moves to VALUE
  padremoved               the game controller is pulled out
KEY names are case-sensitive: Up Down Left Right A..Z 0..9 Space Return Escape Backspace Tab
LeftShift RightShift LeftControl RightControl LeftAlt RightAlt F1..F12 (so "Up", not "up").

environment:
  RIDGERUN_CONTENT_DIR  the content folder (default: the installed game's share/ridgerun/content,
                        else the content/ folder of the source tree it was built from)
  RIDGERUN_DATA_DIR     the folder for saved progress, as --data-dir
)";
}

namespace {

// Below a millisecond a frame does no useful work and a short run takes minutes.
constexpr double kMinFrameSeconds = 0.001;
// A third of a second, so 0.3333 is still accepted although the help and the error round the limit
// to 0.333.
constexpr double kMaxFrameSeconds = 1.0 / 3.0;

// Must agree with the chain of value options in ParseOptions. A flag handled only there would be
// refused as unknown, and one listed only here would swallow the next argument without any effect.
bool TakesValue(const std::string& flag) {
  return flag == "--data-dir" || flag == "--config-dir" || flag == "--edition" || flag == "--frame-time" ||
         flag == "--seconds" || flag == "--script" || flag == "--log" || flag == "--trace" || flag == "--sound" ||
         flag == "--screenshot" || flag == "--at" || flag == "--dump-ui" || flag == "--size" || flag == "--bot" ||
         flag == "--bot-style" || flag == "--naive" || flag == "--lives" || flag == "--ads" || flag == "--cycles" ||
         flag == "--courses" || flag == "--level" || flag == "--race";
}

// "N" or "LevelN" with N from 1 to 10.
std::optional<int> RideLevel(const std::string& text) {
  // The prefix is optional, so "Level7" and "7" both give 7; "Level" alone leaves no digits and is
  // refused.
  std::string digits = text.rfind("Level", 0) == 0 ? text.substr(5) : text;
  // At most two digits reach std::stoi, so it cannot overflow or throw. A leading zero is refused,
  // which rules out "0" as well as "07"; the range test below then has 11 to 99 left to turn away.
  if (digits.empty() || digits.size() > 2 || digits[0] == '0') return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  const int n = std::stoi(digits);
  if (n < 1 || n > 10) return std::nullopt;
  return n;
}

// A course template's name for --ride: a letter first, then letters, digits or "_", and not a
// level's own name ("Level" and digits, which RideLevel reads).
bool IsCourseName(const std::string& text) {
  // The character functions are undefined for negative values, which a plain char can hold for
  // bytes above 127, hence the casts.
  if (text.empty() || text.size() > 64 || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  // "LevelX" and "Level3b" are course names because something other than a digit follows the
  // prefix. "Level3", "Level12" and "Level" alone are not, so they go to RideLevel, which accepts
  // the first and refuses the other two.
  if (text.rfind("Level", 0) != 0) return true;
  for (size_t i = 5; i < text.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return true;
  return false;
}

std::optional<double> PositiveSeconds(const std::string& text) {
  const auto v = engine::ParseDouble(text);
  // The finite test has to be there for NaN too, since NaN <= 0 is false and would pass the last
  // comparison.
  if (!v || !std::isfinite(*v) || *v <= 0) return std::nullopt;
  return v;
}

// "WxH" with both sides whole numbers in range.
bool ParseSize(const std::string& text, int& width, int& height) {
  // The split is at the first "x": "1280x720" gives "1280" and "720".
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const auto w = engine::ParseInt(text.substr(0, x)), h = engine::ParseInt(text.substr(x + 1));
  constexpr int kMin = 64, kMax = 8192;
  if (!w || !h || *w < kMin || *h < kMin || *w > kMax || *h > kMax) return false;
  // Both sides have passed by now, so a refused size leaves the caller's width and height as they
  // were, and the narrowing to int cannot lose anything.
  width = int(*w);
  height = int(*h);
  return true;
}

}  // namespace

// An explicit --ads wins over both defaults. Deciding here, on the finished options, makes the
// result independent of whether --headless came before or after other arguments.
game::AdAvailability AdsAvailability(const Options& options) {
  if (options.ads) return *options.ads;
  if (options.headless) return {};
  return {game::AdAvailability::Mode::After, 60.0};
}

// Returns nullopt with `error` set at the first problem, and leaves `error` alone on success.
// Arguments are handled strictly in order, so an earlier mistake is reported even when a later one
// asks for help.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  bool commandSeen = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Lets a check inside the loop set the message and leave in one return statement. The checks
    // after the loop are outside its scope and write `error` themselves.
    auto fail = [&](const std::string& what) -> std::optional<Options> {
      error = what + " (see ridgerun --help)";
      return std::nullopt;
    };
    if (a == "--help" || a == "-h") {
      o.command = Command::Help;
      // Returns at once, so the arguments that follow are not read and the rules between options
      // are not applied; --version does the same.
      return o;
    }
    if (a == "--version") {
      o.command = Command::Version;
      return o;
    }
    if (a == "check-content" || a == "build-courses" || a == "ghost-text" || a == "store-dump" || a == "--ride" ||
        a == "--demo" || a == "--benchmark" || a == "soak" || a == "export-run" || a == "replay") {
      if (commandSeen) return fail("only one command at a time: '" + engine::ShortQuote(a) + "'");
      commandSeen = true;
      // Ride is what remains when no other word matches. A new command added to the condition
      // above but not to this chain would therefore start a ride.
      o.command = a == "check-content"   ? Command::CheckContent
                  : a == "build-courses" ? Command::BuildCourses
                  : a == "ghost-text"    ? Command::GhostText
                  : a == "store-dump"    ? Command::StoreDump
                  : a == "--demo"        ? Command::Demo
                  : a == "--benchmark"   ? Command::Benchmark
                  : a == "soak"          ? Command::Soak
                  : a == "export-run"    ? Command::ExportRun
                  : a == "replay"        ? Command::Replay
                                         : Command::Ride;
      const bool takesArg = o.command == Command::CheckContent || o.command == Command::BuildCourses ||
                            o.command == Command::Ride || o.command == Command::Benchmark;
      // An empty commandArg means that no argument was given, so without this check `--ride ""`
      // would quietly ride the default level.
      if (o.command == Command::Ride && i + 1 < args.size() && args[i + 1].empty())
        return fail("--ride takes a level number from 1 to 10 or a course name, not an empty text");
      // The next word belongs to the command unless it begins with two dashes: in "--ride
      // --headless" the second word is left for the loop, while in "--ride 3" the index moves past
      // the 3. A word with a single dash is taken, and for a ride or benchmark it then fails the
      // level check.
      if (takesArg && i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.commandArg = args[++i];
      if (o.command == Command::Benchmark && !o.commandArg.empty()) {
        const auto level = RideLevel(o.commandArg);
        if (!level)
          return fail("--benchmark takes a level number from 1 to 10 or its name Level1 to Level10, not '" +
                      o.commandArg + "'");
        // Unlike --ride, the benchmark accepts levels only, so a course name has already been
        // refused above.
        o.rideLevel = *level;
      } else if (o.command == Command::Ride && IsCourseName(o.commandArg)) {
        // Course names are tried before levels. "TestHazards" is stored here, whereas "3" starts
        // with a digit and "Level3" is excluded by IsCourseName, so both go on to the level
        // branch.
        o.rideCourse = o.commandArg;
      } else if (o.command == Command::Ride && !o.commandArg.empty()) {
        const auto level = RideLevel(o.commandArg);
        if (!level)
          return fail("--ride takes a level number from 1 to 10 or its name Level1 to Level10, not '" + o.commandArg +
                      "'");
        o.rideLevel = *level;
        // Tells "--ride 1" from a bare "--ride", which leaves the level at its default.
        o.rideLevelGiven = true;
      }
      continue;
    }
    if (a == "--until-finish") {
      o.untilFinish = true;
      continue;
    }
    if (a == "--watch") {
      o.watch = true;
      continue;
    }
    if (a == "--headless") {
      o.headless = true;
      continue;
    }
    if (a == "--verbose") {
      o.verbose = true;
      continue;
    }
    if (a == "--gles" || a == "--gl") {
      // When both flags are given, the later one wins.
      o.gles = a == "--gles";
      continue;
    }
    if (TakesValue(a)) {
      if (i + 1 >= args.size()) return fail("option " + a + " needs a value");
      // The next argument is taken whatever it looks like, even with a leading dash, so "--at -1"
      // reaches its own range check and gets the message that fits.
      const std::string& v = args[++i];
      if (a == "--edition") {
        // The name is checked now but kept as text, so whoever needs the edition itself parses it
        // again.
        if (!game::ParseEdition(v))
          return fail("unknown edition '" + engine::ShortQuote(v) + "'; the editions are " + game::EditionList());
        o.edition = v;
      } else if (a == "--config-dir") {
        if (v.empty()) return fail("--config-dir needs a folder");
        o.configDir = v;
      } else if (a == "--data-dir") {
        if (v.empty()) return fail("--data-dir needs a folder");
        o.dataDir = v;
      } else if (a == "--frame-time") {
        const auto s = PositiveSeconds(v);
        if (!s || *s < kMinFrameSeconds || *s > kMaxFrameSeconds)
          return fail("--frame-time takes seconds from 0.001 to 0.333, not '" + engine::ShortQuote(v) + "'");
        o.frameTime = *s;
      } else if (a == "--seconds") {
        const auto s = PositiveSeconds(v);
        if (!s) return fail("--seconds takes a number of seconds above 0, not '" + engine::ShortQuote(v) + "'");
        o.seconds = s;
      } else if (a == "--at") {
        // Zero is allowed here, unlike in --seconds and --frame-time, so PositiveSeconds does not
        // fit.
        const auto s = engine::ParseDouble(v);
        if (!s || !std::isfinite(*s) || *s < 0)
          return fail("--at takes seconds of 0 or more, not '" + engine::ShortQuote(v) + "'");
        o.screenshotAt = s;
      } else if (a == "--size") {
        // Records that a size was typed, which the numbers alone cannot show when it equals the
        // default.
        o.sizeGiven = true;
        if (!ParseSize(v, o.width, o.height))
          return fail("--size takes WIDTHxHEIGHT in pixels, each from 64 to 8192 (such as 2400x1080), not '" +
                      engine::ShortQuote(v) + "'");
      } else if (a == "--ads") {
        o.ads = game::AdAvailability::Parse(v);
        if (!o.ads) return fail("--ads takes never, ready or after:SECONDS (seconds 0 or more), not '" + v + "'");
      } else if (a == "--cycles" || a == "--courses") {
        const auto n = engine::ParseInt(v);
        // Cycles start at 1 and courses at 0. The shared upper limit is checked before the cast,
        // so the value fits an int.
        const long long least = a == "--cycles" ? 1 : 0;
        if (!n || *n < least || *n > 1000000)
          return fail(a + " takes a whole number from " + std::to_string(least) + " to 1000000, not '" +
                      engine::ShortQuote(v) + "'");
        (a == "--cycles" ? o.soakCycles : o.soakCourses) = static_cast<int>(*n);
      } else if (a == "--level") {
        // Reads the same forms as --ride, so "Level4" works as well as "4".
        const auto level = RideLevel(v);
        if (!level) return fail("--level takes a level number from 1 to 10, not '" + engine::ShortQuote(v) + "'");
        // This is the same field that --ride fills. levelGiven marks that the number came from
        // --level, and the check after the loop uses it to refuse the mix of the two.
        o.rideLevel = *level;
        o.levelGiven = true;
      } else if (a == "--race") {
        // An empty raceFile means that no race was asked for, so an empty value would otherwise be
        // ignored without a word.
        if (v.empty()) return fail("--race needs a run file");
        o.raceFile = v;
      } else if (a == "--script") {
        o.scriptFile = v;
      } else if (a == "--bot") {
        o.botFile = v;
      } else if (a == "--bot-style") {
        const auto n = engine::ParseInt(v);
        if (!n || *n < 0 || *n > 99) return fail("--bot-style takes a style number from 0 to 99, not '" + v + "'");
        o.botStyle = static_cast<int>(*n);
      } else if (a == "--naive") {
        if (!game::FindNaivePattern(v))
          return fail("--naive takes one of the naive players' patterns (see ridgerun --help), not '" +
                      engine::ShortQuote(v) + "'");
        o.naivePattern = v;
      } else if (a == "--lives") {
        // The least value is 1 because the check after the loop reads a count above 0 as "--lives
        // was given".
        const auto n = engine::ParseInt(v);
        if (!n || *n < 1 || *n > 1000)
          return fail("--lives takes a whole number from 1 to 1000, not '" + engine::ShortQuote(v) + "'");
        o.naiveLives = static_cast<int>(*n);
      } else if (a == "--log") {
        o.logFile = v;
      } else if (a == "--trace") {
        o.traceFile = v;
      } else if (a == "--sound") {
        o.soundFile = v;
      } else if (a == "--screenshot") {
        o.screenshotFile = v;
      } else if (a == "--dump-ui") {
        o.dumpUiFile = v;
      }
      continue;
    }
    // This comes before the run file test, so a run file whose name begins with a dash has to be
    // written with a folder, as in "./-best".
    if (a.rfind('-', 0) == 0) return fail("unknown option '" + engine::ShortQuote(a) + "'");
    // export-run and replay take their run file anywhere among the options.
    if ((o.command == Command::ExportRun || o.command == Command::Replay) && o.runFile.empty() && !a.empty()) {
      // The command word must already have been read: "replay FILE" works, "FILE replay" ends in
      // the error below. A second bare word also ends there, because runFile is no longer empty.
      o.runFile = a;
      continue;
    }
    return fail("unexpected argument '" + engine::ShortQuote(a) + "'");
  }
  // Each comparison counts as 0 or 1, so the sum is the number of input sources named: --bot with
  // --script gives 2 and is refused, one or none passes.
  if ((!o.botFile.empty()) + (!o.scriptFile.empty()) + (!o.naivePattern.empty()) > 1) {
    error = "--bot, --naive and --script each give the input; choose one (see ridgerun --help)";
    return std::nullopt;
  }
  if (o.naiveLives > 0 && o.naivePattern.empty()) {
    error = "--lives is for a naive player: give --naive PATTERN too (see ridgerun --help)";
    return std::nullopt;
  }
  // Stands before the step that turns a plain --race into a ride, so --watch needs --ride on the
  // command line even when a race file is given.
  if (o.watch && o.command != Command::Ride) {
    error = "--watch works on a ride: give --ride N too (see ridgerun --help)";
    return std::nullopt;
  }
  if (o.command == Command::ExportRun && (!o.levelGiven || o.runFile.empty())) {
    error =
        "export-run needs the level and the file to write: ridgerun export-run --level N FILE (see ridgerun --help)";
    return std::nullopt;
  }
  if (o.command == Command::Replay && o.runFile.empty()) {
    error = "replay needs the run file to watch: ridgerun replay FILE (see ridgerun --help)";
    return std::nullopt;
  }
  // By now export-run has been shown to have its level, so what remains is --level next to some
  // other command, where it could overwrite the level that --ride or --benchmark set.
  if (o.levelGiven && o.command != Command::ExportRun) {
    error = "--level goes with export-run; to ride a level use --ride N (see ridgerun --help)";
    return std::nullopt;
  }
  if (!o.raceFile.empty()) {
    // Has to come before the test below, which would otherwise refuse "--race FILE" given without
    // a command.
    if (o.command == Command::Play) o.command = Command::Ride;  // the run's own level, once it is read
    // A course template is refused along with the other commands, because the race takes place on
    // a numbered level.
    if (o.command != Command::Ride || !o.rideCourse.empty()) {
      error =
          "--race rides a level (ridgerun --race FILE [--ride N]); it goes with no other command (see ridgerun "
          "--help)";
      return std::nullopt;
    }
    if (!o.botFile.empty()) {
      error = "--race and --bot cannot go together (see ridgerun --help)";
      return std::nullopt;
    }
  }
  if (!o.soundFile.empty() && !o.headless) {
    error =
        "--sound records a headless run: add --headless (a window plays to the speakers; "
        "scripts/sound-capture.sh --window records one through OpenAL's wave writer)";
    return std::nullopt;
  }
  // A picture or dump without a time is taken at second 0. This must stay ahead of the next check,
  // which looks for the opposite case: "--at 5" with no file to write. A time filled in here
  // cannot trigger it, since a file name is then present.
  if ((!o.screenshotFile.empty() || !o.dumpUiFile.empty()) && !o.screenshotAt) o.screenshotAt = 0.0;
  if (o.screenshotAt && o.screenshotFile.empty() && o.dumpUiFile.empty()) {
    error = "--at needs --screenshot FILE or --dump-ui FILE (see ridgerun --help)";
    return std::nullopt;
  }
  return o;
}

}  // namespace ridgerun
