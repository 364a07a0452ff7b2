/*
 * Turns the recipe list into the game's sounds and checks that the list is complete. ReadRecipes
 * serves both uses: LoadGameSounds logs its faults and registers the recipes, while
 * CheckGameSounds prints them and adds each name from NamesPlayed that has no recipe. Music
 * recipes are not registered under their own names but kept in MusicRecipes, from which
 * RegisterMusic puts one at a time under the menu music's name. So RegisterMusic has something to
 * choose from only after a load.
 */
#include "game/content/GameSounds.h"

#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <vector>

#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/SoundRecipes.h"
#include "engine/core/Log.h"
#include "game/course/CourseSounds.h"
#include "game/courses/SceneryKit.h"
#include "game/flow/FlowSounds.h"
#include "game/vehicle/VehicleSounds.h"

namespace game {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMusicPrefix = "Music-";

// The music recipes from the last load, by name.
std::map<std::string, engine::SoundRecipe, std::less<>>& MusicRecipes() {
  // Shared by LoadGameSounds, which refills it, and RegisterMusic, which reads it.
  static std::map<std::string, engine::SoundRecipe, std::less<>> recipes;
  return recipes;
}

// Every sound name the game's code and content play: the code's, the wind, each kit's ambient bed.
std::vector<std::string> NamesPlayed(const fs::path& contentDir) {
  // The check covers only what is listed here, so a new sound constant has to be added to this
  // function as well.
  std::vector<std::string> names{"Wind"};
  std::error_code ec;
  // With the error code, a missing scenery folder gives an empty loop instead of an exception.
  for (const auto& entry : fs::directory_iterator(contentDir / "scenery", ec)) {
    if (entry.path().extension() != ".kit") continue;
    std::vector<CourseFault> faults;  // a kit's own faults are the course check's to report
    const std::optional<SceneryKit> kit = LoadSceneryKit(entry.path(), faults);
    if (kit && !kit->ambient.empty()) names.push_back(kit->ambient);
  }
  for (std::string_view n :
       {FlowSounds::kButtonClick, FlowSounds::kCountDownGo, FlowSounds::kCrash, FlowSounds::kWinJingle,
        FlowSounds::kBoost, VehicleSounds::kMotoIdle, VehicleSounds::kMotoThrottle, VehicleSounds::kQuadIdle,
        VehicleSounds::kQuadThrottle, CourseSounds::kMineBlast, CourseSounds::kFlameRoar, CourseSounds::kFanWhirr,
        CourseSounds::kBeltRumble, VehicleSounds::kTyreRoll, VehicleSounds::kTyreSkid, VehicleSounds::kLandThump,
        VehicleSounds::kRiderHit, VehicleSounds::kVehicleHit})
    names.emplace_back(n);
  // Each engine family adds two names, the family followed by either suffix.
  for (std::string_view family : VehicleSounds::kFamilies)
    for (std::string_view suffix : {VehicleSounds::kHighSuffix, VehicleSounds::kDieSuffix})
      names.push_back(std::string(family) + std::string(suffix));
  for (std::string_view n : CourseSounds::kBell) names.emplace_back(n);
  for (std::string_view n : CourseSounds::kCrateKnock) names.emplace_back(n);
  // Only the hills' music is required, as RegisterMusic falls back to it for other settings.
  names.push_back(std::string(kMusicPrefix) + "hills");
  return names;
}

// The recipes of a content folder, with the faults of reading them.
std::vector<engine::SoundRecipe> ReadRecipes(const fs::path& contentDir,
                                             std::vector<engine::SoundRecipeFault>& faults) {
  const fs::path file = SoundRecipesPath(contentDir);
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) {
    faults.push_back({0, "cannot be read (" + ec.message() + "); the game's sounds are made from it"});
    return {};
  }
  if (size > engine::kMaxRecipeBytes) {
    faults.push_back({0, "is " + std::to_string(size) + " bytes; a recipe list may be at most " +
                             std::to_string(engine::kMaxRecipeBytes) + " bytes"});
    return {};
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return engine::ReadSoundRecipes(text.str(), faults);
}

std::string Shown(const engine::SoundRecipeFault& f) {
  std::string s = "sounds/Sounds.recipes";
  if (f.line > 0) s += ":" + std::to_string(f.line);
  return s + ": " + f.message;
}

}  // namespace

fs::path SoundRecipesPath(const fs::path& contentDir) { return contentDir / "sounds" / "Sounds.recipes"; }

// Faults do not stop the load: whatever recipes were read are still registered.
void LoadGameSounds(const fs::path& contentDir) {
  std::vector<engine::SoundRecipeFault> faults;
  const std::vector<engine::SoundRecipe> recipes = ReadRecipes(contentDir, faults);
  for (const engine::SoundRecipeFault& f : faults) engine::Log::Error("sounds", Shown(f));
  // Emptied first, so that music taken out of the file does not linger after a second load.
  MusicRecipes().clear();
  // Each registered maker holds its own copy of the recipe, because this list is gone by the time
  // a sound is first played.
  for (const engine::SoundRecipe& r : recipes) {
    if (r.name.starts_with(kMusicPrefix))
      MusicRecipes()[r.name] = r;
    else
      // Made when first played: a run pays only for the sounds it plays.
      engine::AudioClipLibrary::RegisterRecipe(r.name, [r] { return engine::MakeSoundClip(r); });
  }
  RegisterMusic("");  // until an edition names its setting
}

// "coast2" looks for "Music-coast2" and then for "Music-hills". If neither is there, the menu
// music stays as it was registered before.
void RegisterMusic(std::string_view setting) {
  const auto& music = MusicRecipes();
  auto it = music.find(std::string(kMusicPrefix) + std::string(setting));
  if (it == music.end()) it = music.find(std::string(kMusicPrefix) + "hills");
  if (it == music.end()) return;  // the load logged the missing recipe
  // The name is the same for every setting, so whoever plays the menu music need not know which
  // one is on. The recipe is copied, as a later load empties the map.
  engine::AudioClipLibrary::RegisterRecipe(std::string(FlowSounds::kMenuMusic),
                                           [recipe = it->second] { return engine::MakeSoundClip(recipe); });
}

int CheckGameSounds(const fs::path& contentDir, std::ostream& err) {
  std::vector<engine::SoundRecipeFault> faults;
  const std::vector<engine::SoundRecipe> recipes = ReadRecipes(contentDir, faults);
  // Without the file the one fault about it is enough; going on would report every sound as
  // missing.
  if (!fs::exists(SoundRecipesPath(contentDir))) {
    for (const engine::SoundRecipeFault& f : faults) err << Shown(f) << "\n";
    return static_cast<int>(faults.size());
  }
  for (const std::string& name : NamesPlayed(contentDir)) {
    bool found = false;
    for (const engine::SoundRecipe& r : recipes) found = found || r.name == name;
    bool reported = false;
    // A recipe that is present but faulty may already be named in a fault, and reporting it as
    // missing too would count it twice. The quotes keep 'Wind' from matching a longer name that
    // begins the same way.
    for (const engine::SoundRecipeFault& f : faults)
      reported = reported || f.message.find("'" + name + "'") != std::string::npos;
    if (found || reported) continue;
    std::string what = "has no recipe for '";
    what += name;
    what += "', which the game plays; add a 'sound ";
    what += name;
    what += "' line";
    faults.push_back({0, std::move(what)});
  }
  // Printed last, so the faults of reading come first and the missing sounds after them.
  for (const engine::SoundRecipeFault& f : faults) err << Shown(f) << "\n";
  return static_cast<int>(faults.size());
}

}  // namespace game
