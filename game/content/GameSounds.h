#pragma once
// The game's synthesised sounds, made from the recipe list content/sounds/Sounds.recipes (see
// engine/audio/SoundRecipes.h): one loader for every effect, engine loop and music loop, so that
// all of them are tuned without a rebuild. The names the game plays are the constants of
// FlowSounds, VehicleSounds and CourseSounds, and "Music-<setting>" for each setting's music.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

namespace game {

/// Where the recipes live under a content folder.
std::filesystem::path SoundRecipesPath(const std::filesystem::path& contentDir);

/// Reads the recipes and registers every sound but the music in the audio clip library (replacing
/// clips of the same names); the music recipes are kept for RegisterMusic. A list that does not
/// read is logged once, line by line, and the sounds it lacks stay silent. Safe to call again
/// (the file is read afresh).
void LoadGameSounds(const std::filesystem::path& contentDir);

/// Makes the music loop of `setting` ("hills", "coast2", ...) from its recipe "Music-<setting>"
/// and registers it as FlowSounds::kMenuMusic. An unknown or empty setting gets the hills' music.
void RegisterMusic(std::string_view setting);

/// check-content's view: every fault of the recipe list and every sound the game plays that it
/// lacks, printed to `err` as "sounds/Sounds.recipes:LINE: message". Returns how many.
int CheckGameSounds(const std::filesystem::path& contentDir, std::ostream& err);

}  // namespace game
