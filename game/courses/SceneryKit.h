#pragma once
// A setting's scenery kit: its palette, the look of the ground's body (the lip along its edge and
// the strata of its side), its backdrop (near terrain, far silhouettes, a sea) and its props, each
// prop a handful of low-poly parts. Kits are text files, content/scenery/<Setting>.kit, read here
// by the course builder (to dress a course with the kit's props) and by the game (to build the
// meshes), so that a kit is tuned without a rebuild. The format, in short:
//
//   kit Hills                      # the setting whose kit this is
//   like Hills                     # a "2" setting: the props of Hills, this file's palette
//   colour leaf #3f7a3a            # a palette entry; parts and the lines below name entries
//   lip grass-lip                  # the band along the ground's edge
//   soil soil                      # the earth under the lip
//   strata rock rock-dark rock     # horizontal bands of the ground's side, top down
//   near hill 5                    # the terrain behind the course: colour, height of its hills
//   far haze mountains 60          # the far silhouettes: colour, shape, height
//   sea water                      # a sea behind the near terrain (optional)
//   spacing 6                      # metres between props along a row
//   weather snow                   # snow, dust, spray or leaves in the air around the camera
//   dust lip sand                  # what the wheels throw up: a colour and earth|sand|snow|dust
//   ambient Ambient-sea 0.5        # the sound bed under play: a sound's name, its volume
//   prop Pine 1.4 near mid far     # a prop: name, footprint radius, the rows it may stand in
//                                  # (and `rare` for a landmark, chosen a quarter as often)
//     cylinder 0.3 1.4 bark at 0 0.7 0
//     cone 2.2 2.8 leaf at 0 2.4 0 [tilt DEG] [turn DEG] [sides N]
//
// Parts: box W H D, cylinder DIAMETER HEIGHT, cone DIAMETER HEIGHT, ball DIAMETER; each centred
// on `at`, tilted about z and then turned about y; `sides` rounds a round part more finely than
// the scenery's default (6 around a cylinder, 5 around a ball). The whole format is in
// docs/look.md.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector.h"
#include "game/courses/CourseDescription.h"

namespace game {

enum class KitShape { Box, Cylinder, Cone, Ball };

struct KitPart {
  KitShape shape = KitShape::Box;
  engine::Vector3 size{1.f, 1.f, 1.f};  ///< box: full size; round shapes: x = diameter, y = height
  engine::Vector3 at{0.f, 0.f, 0.f};    ///< centre, metres from the prop's foot
  float tiltDeg = 0.f;                  ///< about z, first
  float turnDeg = 0.f;                  ///< about y, then
  int sides = 0;                        ///< round shapes: faces around (3 to 24); 0: the low default
  std::string colour;                   ///< a palette entry
};

/// Where behind the course a prop may stand.
enum KitRow : unsigned { kRowNear = 1, kRowMid = 2, kRowFar = 4, kRowSea = 8 };

struct KitProp {
  std::string name;
  float radius = 1.f;  ///< footprint, metres
  unsigned rows = kRowNear | kRowMid | kRowFar;
  bool rare = false;  ///< `rare`: chosen a quarter as often as the others (a landmark)
  std::vector<KitPart> parts;
  int line = 0;
};

/// What drifts through the air around the camera.
enum class KitWeather { None, Snow, Dust, Spray, Leaves };

/// What a wheel throws up from the ground: earth clods, a spray of sand, powder snow, or a cloud
/// of dust that hangs in the air.
enum class KitDust { Earth, Sand, Snow, Dust };

/// The far silhouettes' outline.
enum class FarShape { Hills, Mountains, Skyline, Dunes };

struct SceneryKit {
  static constexpr std::string_view kAssetKind = "SceneryKit";

  std::string name;  ///< `kit NAME`
  std::string like;  ///< `like NAME`: props taken from that kit
  std::map<std::string, engine::Color, std::less<>> palette;
  std::string lip = "lip", soil = "soil";
  std::vector<std::string> strata;
  std::string nearColour;
  float nearHeight = 4.f;
  std::string farColour;
  FarShape farShape = FarShape::Hills;
  float farHeight = 40.f;
  std::string seaColour;  ///< empty: no sea
  float spacing = 6.f;
  KitWeather weather = KitWeather::None;
  std::string weatherColour;  ///< a palette entry; empty: the weather's own
  KitDust dust = KitDust::Earth;
  std::string dustColour;  ///< a palette entry; empty: the soil's
  std::string ambient;     ///< `ambient SOUND VOLUME`: a looping sound under play; empty: none
  float ambientVolume = 0.5f;
  std::vector<KitProp> props;

  /// The palette's colour of `entry`, or magenta (so that a missing one shows).
  engine::Color Colour(std::string_view entry) const;
  const KitProp* FindProp(std::string_view prop) const;
};

/// Limits that keep a kit a page of text and its meshes small.
inline constexpr std::size_t kMaxKitBytes = 32 * 1024;
inline constexpr std::size_t kMaxKitProps = 32;
inline constexpr std::size_t kMaxPropParts = 48;
/// A setting's kit has at least this many props, its own or those it is `like`.
inline constexpr std::size_t kMinKitProps = 8;

/// Reads a kit. Every malformed line adds a fault (line numbers 1-based); the lines that read are
/// kept. Palette names used by parts and lines are checked once the whole file is read.
SceneryKit ReadSceneryKit(const std::string& text, std::vector<CourseFault>& faults);

/// Fills `kit.props` from `base` when the kit is `like` it and has none of its own, and checks
/// that every colour a prop names is in the kit's palette.
void ResolveSceneryKit(SceneryKit& kit, const SceneryKit* base, std::vector<CourseFault>& faults);

/// A well-mixed 32-bit hash (MurmurHash3's finaliser): the dressing's choices and the backdrop's
/// roughness come from it, so that they repeat on every build and every machine.
uint32_t SceneryHash(uint32_t h);

/// Reads the kit file (content/scenery/<Setting>.kit) and, when it is `like` another, that kit
/// from the same folder. A kit in a folder named scenery is a setting's and needs kMinKitProps
/// props; another (a vehicle's drawn look) may have any number. Faults name no file: the caller prints them against
/// `file`. nullopt when the file cannot be read or has faults.
std::optional<SceneryKit> LoadSceneryKit(const std::filesystem::path& file, std::vector<CourseFault>& faults);

/// Where a setting's kit lives: DIR/scenery/<Setting>.kit.
std::filesystem::path SceneryKitPath(const std::filesystem::path& contentDir, const std::string& setting);

}  // namespace game
