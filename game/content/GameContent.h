#pragma once
// The content a run reads: the project settings, applied to the scene; the asset loaders that
// live outside the content layer (sound clips); the game's clips made in code; and the resource
// store over the content folder.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class ResourceStore;
class Scene;
}  // namespace engine

namespace game {

/// Registers what content needs before any file is read: the "AudioClip" loader (names of clips
/// made in code first, then WAV files under `contentDir`) and the game's synthesised clips.
/// Safe to call more than once.
void RegisterContentAssets(const std::filesystem::path& contentDir);

/// Reads `contentDir`/project.json, applies it (layer names; the scene's step length when
/// `scene` is given) and opens a resource store over its search folders. With a `setting`
/// ("coast2"), the setting's own folder `contentDir`/settings/<setting> is searched first, so its
/// courses ("Level" + N) are that setting's; a setting without a folder rides the shipped courses
/// (the first level load says so in the log). nullptr with one line in `error` when the settings do not read.
std::unique_ptr<engine::ResourceStore> OpenContent(const std::filesystem::path& contentDir, engine::Scene* scene,
                                                   std::string& error, const std::string& setting = {});

/// The courses the resource store offers: the templates named "Level" and a number, in the
/// order of their numbers.
std::vector<std::string> CourseNames(const engine::ResourceStore& store);

/// True when the store offers the course of level `level` ("Level" + level); otherwise false with
/// `error` set to one line naming it, the nearest course names and the courses there are.
bool FindCourse(const engine::ResourceStore& store, int level, std::string& error);
/// The same for a course template named `name` (the ride command's named course).
bool FindCourse(const engine::ResourceStore& store, const std::string& name, std::string& error);
/// FindCourse, and the template is a course (its root is tagged "Level"), not a vehicle, a scene
/// or a piece of one: `--ride Quad` and `--ride Game` are refused with `error` set.
bool FindRideableCourse(engine::ResourceStore& store, const std::string& name, std::string& error);

/// What a ride needs of every course (the templates "Level" + N) under `contentDir`: an object
/// "StartPosition", an object tagged "Finish", a "CameraSpline" with a SplinePath, and checkpoints
/// (objects with a CheckPointController) named apart. Writes one line per fault to `err`, naming
/// the course's file and what it lacks, and returns the number of faults. Courses whose files do
/// not load are left to the content check, which reports those.
int CheckCourseContents(const std::filesystem::path& contentDir, std::ostream& err);

}  // namespace game
