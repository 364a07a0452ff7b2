/*
 * Turns course text into a CourseDescription, one line at a time. A line loses its comment, is
 * split into words, and then either sets a property of the whole course or is looked up in the
 * table of forms and appended as a piece. Pieces keep the order of their lines, because positions
 * along the course follow from it. A refused line is skipped and reading goes on, so one pass can
 * report many faults, and the caller has to look at the fault list to know whether the result is
 * complete.
 */
#include "game/courses/CourseDescription.h"

#include <cctype>
#include <cmath>
#include <sstream>

#include "engine/core/NumberText.h"

namespace game {

namespace {

// Ties a kind to the word that opens its line and to the usage text quoted in faults, so that
// parsing and messages share one source.
struct PieceForm {
  PieceKind kind;
  const char* word;
  const char* usage;  // for messages
};

// Both lookups, word to kind and kind to word, scan this table. A new PieceKind needs a row here,
// a case in the switch of ReadCourseDescription, and its word in the message that lists the
// pieces.
constexpr PieceForm kForms[] = {
    {PieceKind::Flat, "flat", "flat LENGTH"},
    {PieceKind::Slope, "slope", "slope LENGTH RISE"},
    {PieceKind::Hill, "hill", "hill LENGTH HEIGHT"},
    {PieceKind::Bumps, "bumps", "bumps COUNT HEIGHT WIDTH"},
    {PieceKind::Ramp, "ramp", "ramp LENGTH HEIGHT"},
    {PieceKind::Step, "step", "step RISE"},
    {PieceKind::Steps, "steps", "steps COUNT RISE TREAD"},
    {PieceKind::Gap, "gap", "gap LENGTH [RISE]"},
    {PieceKind::Start, "start", "start"},
    {PieceKind::CheckPoint, "checkpoint", "checkpoint NAME"},
    {PieceKind::Place, "place", "place TEMPLATE [dx=METRES] [dy=METRES] [name=NAME] [rot=DEGREES]"},
    {PieceKind::Finish, "finish", "finish"},
    {PieceKind::Scenery, "scenery", "scenery PROP [dx=METRES] [z=METRES] [scale=FACTOR] [turn=DEGREES]"},
};

// Matches the whole word, case included, so "Flat" is not found. The pointer refers to the
// constant table and stays valid; null means the word opens no piece.
const PieceForm* FindForm(const std::string& word) {
  for (const PieceForm& f : kForms)
    if (word == f.word) return &f;
  return nullptr;
}

// A quoted, shortened token for messages: outside text never floods the output.
std::string Shown(const std::string& token) {
  // Counts bytes: a token of 41 is cut to its first 40, followed by three dots inside the quotes.
  constexpr std::size_t kMax = 40;
  if (token.size() <= kMax) return "'" + token + "'";
  return "'" + token.substr(0, kMax) + "...'";
}

// Accepts 1 to 64 characters. The cast to unsigned char is needed because isalnum is undefined for
// negative values, which bytes above 127 have where char is signed.
bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

// Checks the form only, '#' and six hex digits in either case; the text itself is what the
// description stores.
bool ValidColour(const std::string& text) {
  if (text.size() != 7 || text[0] != '#') return false;
  for (std::size_t i = 1; i < text.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

// A '#' starts a comment when it opens the line or stands alone before a blank or the line's
// end, so that a colour such as "#6f9a45" is a value, not a comment.
std::size_t CommentStart(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first != std::string::npos && line[first] == '#') return first;
  for (std::size_t i = line.find('#'); i != std::string::npos; i = line.find('#', i + 1)) {
    // In "flat 20 # note" the '#' stands before a blank and cuts the line; in "ground #6f9a45" it
    // is followed by '6' and stays. The '\r' counts as a line's end because getline splits at '\n'
    // alone and leaves it on text with Windows line ends.
    const bool alone = i + 1 >= line.size() || line[i + 1] == ' ' || line[i + 1] == '\t' || line[i + 1] == '\r';
    if (alone) return i;
  }
  return std::string::npos;
}

std::optional<float> Number(const std::string& token) {
  const std::optional<float> v = engine::ParseFloat(token);
  // NaN has to be refused here: it compares false with everything, so a test such as v < 2 or v >
  // 40 would let it through.
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

}  // namespace

const char* PieceWord(PieceKind kind) {
  for (const PieceForm& f : kForms)
    if (f.kind == kind) return f.word;
  // Reached only by a kind without a row in kForms; callers get printable text rather than null.
  return "?";
}

std::string FormatCourseFault(const std::string& file, const CourseFault& fault) {
  std::string s = file;
  if (fault.line > 0) s += ":" + std::to_string(fault.line);
  s += ": ";
  if (!fault.piece.empty()) s += fault.piece + ": ";
  return s + fault.message;
}

CourseDescription ReadCourseDescription(const std::string& text, const std::string& file,
                                        std::vector<CourseFault>& faults) {
  CourseDescription d;
  d.file = file;
  // Tested before any parsing. The description returned then holds just the file name and its
  // defaults.
  if (text.size() > kMaxCourseBytes) {
    faults.push_back({0, "",
                      "is " + std::to_string(text.size()) + " bytes; a course description may be at most " +
                          std::to_string(kMaxCourseBytes) + " bytes: split the course"});
    return d;
  }
  std::istringstream lines(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(lines, raw)) {
    // Counted before blank and comment lines are skipped, so that faults and pieces carry the
    // number an editor shows.
    ++lineNo;
    if (const std::size_t comment = CommentStart(raw); comment != std::string::npos) raw.erase(comment);
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    if (w.empty()) continue;
    const std::string& word = w[0];
    // Captures the line number and first word by reference, so it fits only the current line; it
    // records the fault but leaves skipping the line to the caller.
    auto fault = [&](const std::string& message) { faults.push_back({lineNo, word, message}); };

    // Settings of the course as a whole.
    if (word == "course" || word == "setting" || word == "ground" || word == "checkpoint-template" ||
        word == "finish-template") {
      if (word == "ground" && (w.size() != 2 || !ValidColour(w[1]))) {
        fault("takes the ground's colour as #rrggbb");
        continue;
      }
      if (word != "ground" && (w.size() != 2 || !ValidName(w[1]))) {
        fault("takes one name of letters, digits, '_' or '-'");
        continue;
      }
      if (word == "course") d.name = w[1];
      if (word == "setting") d.setting = w[1];
      if (word == "checkpoint-template") d.checkPointTemplate = w[1];
      if (word == "finish-template") d.finishTemplate = w[1];
      if (word == "ground") d.groundColor = w[1];
      continue;
    }
    if (word == "dressing") {
      if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) {
        fault("takes on or off: whether the course builder dresses the course with its setting's kit");
        continue;
      }
      d.dressing = w[1] == "on";
      continue;
    }
    if (word == "width") {
      // A wrong number of words gives an empty optional, so the one test below covers a missing,
      // unreadable or out-of-range width.
      const auto v = w.size() == 2 ? Number(w[1]) : std::nullopt;
      if (!v || *v < 2.f || *v > 40.f) {
        fault("takes the ground's width across the course, 2 to 40 metres");
        continue;
      }
      d.width = *v;
      continue;
    }

    const PieceForm* form = FindForm(word);
    if (!form) {
      fault(
          "is not a piece; the pieces are flat, slope, hill, bumps, ramp, step, steps, gap, start, checkpoint, "
          "place, scenery and finish (see docs/courses.md)");
      continue;
    }
    if (d.pieces.size() >= kMaxCoursePieces) {
      fault("is one piece too many: a course has at most " + std::to_string(kMaxCoursePieces) + " pieces");
      // Leaves the loop rather than skipping the line, so a long file yields one such fault and
      // not one per extra piece. Nothing after this line is read, settings included.
      break;
    }
    CoursePiece p;
    p.kind = form->kind;
    p.line = lineNo;
    const std::string usage = std::string("write ") + form->usage;
    // Reads numeric arguments 1..n, with bounds; false (and a fault) when one does not read.
    auto numbers = [&](std::size_t need, std::size_t optional, std::vector<float>& out) {
      // The word itself is w[0], hence the + 1: gap needs one number and allows one more, so 2 or
      // 3 words pass.
      if (w.size() < need + 1 || w.size() > need + optional + 1) {
        fault(usage);
        return false;
      }
      for (std::size_t i = 1; i < w.size(); ++i) {
        const auto v = Number(w[i]);
        // The limit applies to each number by itself, in either direction; lengths are not added
        // up here.
        if (!v || std::fabs(*v) > kMaxCourseLength) {
          fault(Shown(w[i]) + " is not a number of metres; " + usage);
          return false;
        }
        out.push_back(*v);
      }
      return true;
    };
    // Filled by numbers() in the order written. The cases below call numbers() first and rely on
    // && stopping there, since n may be empty or short after a failure.
    std::vector<float> n;
    bool ok = true;
    // Inside the cases, break goes on to the ok test after the switch, while continue drops the
    // piece and moves to the next line because its fault is already recorded.
    switch (p.kind) {
      case PieceKind::Flat:
        ok = numbers(1, 0, n) && n[0] > 0.f;
        if (ok) p.length = n[0];
        break;
      case PieceKind::Slope:
      case PieceKind::Hill:
      case PieceKind::Ramp:
        ok = numbers(2, 0, n) && n[0] > 0.f;
        if (ok) p.length = n[0], p.rise = n[1];
        // Slopes may go down or stay level, but a hill or ramp has to rise. The separate fault
        // says so more clearly than the general range message.
        if (ok && p.kind != PieceKind::Slope && p.rise <= 0.f) {
          fault("its height must be above 0 m; " + usage);
          continue;
        }
        break;
      case PieceKind::Step:
        ok = numbers(1, 0, n) && n[0] != 0.f;
        if (ok) p.rise = n[0];
        break;
      case PieceKind::Bumps:
      case PieceKind::Steps:
        // The count must be whole, from 1 to 50, before the cast to int. For "steps 4 -0.5 2" the
        // piece gets count 4, rise -0.5 and length 2: the length is that of one step, not of the
        // staircase.
        ok = numbers(3, 0, n) && n[0] >= 1.f && n[0] <= 50.f && n[0] == std::floor(n[0]) && n[2] > 0.f;
        if (ok) p.count = static_cast<int>(n[0]), p.rise = n[1], p.length = n[2];
        if (ok && p.kind == PieceKind::Bumps && p.rise <= 0.f) {
          fault("its height must be above 0 m; " + usage);
          continue;
        }
        break;
      case PieceKind::Gap:
        ok = numbers(1, 1, n) && n[0] > 0.f;
        // "gap 5 -1" gives length 5 and rise -1; "gap 5" leaves the far side level with the near
        // one.
        if (ok) p.length = n[0], p.rise = n.size() > 1 ? n[1] : 0.f;
        break;
      case PieceKind::Start:
      case PieceKind::Finish:
        if (w.size() != 1) {
          fault(usage);
          continue;
        }
        break;
      case PieceKind::CheckPoint:
        if (w.size() != 2 || !ValidName(w[1])) {
          fault("takes one name of letters, digits, '_' or '-'; " + usage);
          continue;
        }
        p.name = w[1];
        break;
      case PieceKind::Place: {
        if (w.size() < 2 || !ValidName(w[1])) {
          fault(usage);
          continue;
        }
        // The object takes the template's name unless a name= option below replaces it.
        p.templateName = p.name = w[1];
        for (std::size_t i = 2; i < w.size() && ok; ++i) {
          const auto eq = w[i].find('=');
          // A word without '=' becomes a key with an empty value, so a bare "name" fails ValidName
          // and is refused.
          const std::string key = eq == std::string::npos ? w[i] : w[i].substr(0, eq);
          const std::string value = eq == std::string::npos ? "" : w[i].substr(eq + 1);
          if (key == "name") {
            ok = ValidName(value);
            p.name = value;
          } else if (key == "dx" || key == "dy" || key == "rot") {
            const auto v = Number(value);
            ok = v && std::fabs(*v) <= (key == "rot" ? 360.f : 50.f);
            // The conditional picks the field itself, not a copy, so the assignment lands in dx,
            // dy or rotationDeg.
            if (ok) (key == "dx" ? p.dx : key == "dy" ? p.dy : p.rotationDeg) = *v;
          } else {
            ok = false;
          }
          if (!ok) {
            fault(Shown(w[i]) + " is not dx=, dy= (metres, at most 50), rot= (degrees) or name=; " + usage);
            break;
          }
        }
        // The break above left only the option loop; this drops the whole piece, so none is kept
        // with half its options.
        if (!ok) continue;
        break;
      }
      case PieceKind::Scenery: {
        if (w.size() < 2 || !ValidName(w[1])) {
          fault(usage);
          continue;
        }
        p.templateName = p.name = w[1];
        for (std::size_t i = 2; i < w.size() && ok; ++i) {
          const auto eq = w[i].find('=');
          const std::string key = eq == std::string::npos ? w[i] : w[i].substr(0, eq);
          // An option without '=' has no number, which makes all four keys below refuse it.
          const auto v = eq == std::string::npos ? std::nullopt : Number(w[i].substr(eq + 1));
          if (key == "dx" || key == "z")
            ok = v && std::fabs(*v) <= 200.f;
          else if (key == "scale")
            ok = v && *v >= 0.2f && *v <= 5.f;
          else if (key == "turn")
            ok = v && std::fabs(*v) <= 360.f;
          else
            ok = false;
          // Runs only once the key is known and its value is in range, so the last arm can mean
          // turn and v holds a number.
          if (ok) (key == "dx" ? p.dx : key == "z" ? p.z : key == "scale" ? p.scale : p.rotationDeg) = *v;
          if (!ok) {
            fault(Shown(w[i]) + " is not dx=, z= (metres, at most 200), scale= (0.2 to 5) or turn= (degrees); " +
                  usage);
            break;
          }
        }
        if (!ok) continue;
        break;
      }
    }
    // For example, "flat -3" reads as a number but fails n[0] > 0, so numbers() has reported
    // nothing and the message comes from here.
    if (!ok) {
      // numbers() reported the form; a value out of range is reported here.
      if (faults.empty() || faults.back().line != lineNo) fault("a value is out of range; " + usage);
      continue;
    }
    d.pieces.push_back(p);
  }
  return d;
}

}  // namespace game
