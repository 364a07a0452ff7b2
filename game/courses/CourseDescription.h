#pragma once
// A course written as a list of pieces along x, one per line, that the course builder turns into
// a level template (ground profile, start, camera path, checkpoints, placed course objects and
// the finish gate). The whole format is in docs/courses.md; in short:
//
//   course Level3            # the level template's name; the file is Level3.course
//   setting Hills            # the setting whose folder the template goes to
//   flat 20
//   start                    # the vehicle's start, on level ground
//   flat 30
//   ramp 6 1.5               # rise 1.5 m over 6 m, steepest at its lip
//   gap 5 -1                 # a pit 5 m wide, landing 1 m lower
//   checkpoint CheckPoint1
//   place Booster dx=2       # a course object template, 2 m ahead of here
//   scenery Pine dx=3 z=9    # a prop of the setting's kit behind the course (docs/look.md)
//   finish
//   flat 30
//
// Reading checks the form of every line; CheckCourse checks what makes a course rideable.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "game/contract/CourseContract.h"

namespace game {

/// What a line of a course description does.
enum class PieceKind {
  Flat,        ///< flat LENGTH
  Slope,       ///< slope LENGTH RISE: a straight incline (RISE < 0 goes down)
  Hill,        ///< hill LENGTH HEIGHT: one smooth hump that ends at the height it began
  Bumps,       ///< bumps COUNT HEIGHT WIDTH: humps one after another
  Ramp,        ///< ramp LENGTH HEIGHT: a kicker, flat at its foot, steepest at its lip
  Step,        ///< step RISE: a wall up or a drop down (RISE < 0) at this point
  Steps,       ///< steps COUNT RISE TREAD: a staircase of COUNT steps, each RISE high and TREAD long
  Gap,         ///< gap LENGTH [RISE]: a pit LENGTH wide, the far side RISE higher (default 0)
  Start,       ///< start: the vehicle's start position here
  CheckPoint,  ///< checkpoint NAME: a checkpoint named NAME here
  Place,       ///< place TEMPLATE [dx=M] [dy=M] [name=NAME] [rot=DEG]: a course object here
  Finish,      ///< finish: the finish gate here
  Scenery,     ///< scenery PROP [dx=M] [z=M] [scale=S] [turn=DEG]: a prop of the setting's kit
};

/// One line of a description.
struct CoursePiece {
  PieceKind kind = PieceKind::Flat;
  int line = 0;              ///< 1-based line in the description
  float length = 0.f;        ///< metres along x (Flat, Slope, Hill, Ramp, Gap; width for Bumps; tread for Steps)
  float rise = 0.f;          ///< metres up (Slope, Step, Steps, Gap); height for Hill, Bumps, Ramp
  int count = 0;             ///< Bumps, Steps
  std::string name;          ///< CheckPoint and Place: the object's name; Place: the template's name by default
  std::string templateName;  ///< Place: the template to copy
  float dx = 0.f, dy = 0.f;  ///< Place: offset from here, metres
  float rotationDeg = 0.f;   ///< Place: rotation about z (the course's plane); Scenery: turn about y
  float z = 0.f;             ///< Scenery: metres across the course, toward the back (0: the kit's near row)
  float scale = 1.f;         ///< Scenery
};

/// A whole description as read.
struct CourseDescription {
  std::string file;                     ///< as named to the reader, for messages
  std::string name;                     ///< `course NAME`
  std::string setting;                  ///< `setting NAME`
  std::string groundColor = "#6f9a45";  ///< `ground COLOUR`
  float width = 8.f;                    ///< `width METRES`: the ground's extent across the course
  std::string checkPointTemplate = std::string(CourseContract::kCheckPointTemplate);  ///< `checkpoint-template NAME`
  std::string finishTemplate = std::string(CourseContract::kFinishTemplate);          ///< `finish-template NAME`
  bool dressing = true;  ///< `dressing off`: only the course's own scenery lines
  std::vector<CoursePiece> pieces;
};

/// One fault of a description: "file:line: piece: message".
struct CourseFault {
  int line = 0;       ///< 0 for the file as a whole
  std::string piece;  ///< the piece's word ("gap"), empty for the file as a whole
  std::string message;
};

/// Limits that keep a description a screenful of text and its level a sane size.
inline constexpr std::size_t kMaxCourseBytes = 64 * 1024;
inline constexpr std::size_t kMaxCoursePieces = 400;
inline constexpr float kMaxCourseLength = 2000.f;  ///< metres of ground in all

/// Reads `text` as a course description. Every malformed line adds a fault; the lines that read
/// are kept so that later checks can still run.
CourseDescription ReadCourseDescription(const std::string& text, const std::string& file,
                                        std::vector<CourseFault>& faults);

/// The word that starts a piece's line ("flat", "gap", ...).
const char* PieceWord(PieceKind kind);

/// "file:line: piece: message" for printing.
std::string FormatCourseFault(const std::string& file, const CourseFault& fault);

}  // namespace game
