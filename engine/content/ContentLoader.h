#pragma once
// Reading content files (docs/content-format.md) into object trees. A file holds one of:
//   {"template": <object>}               a template, named after its file
//   {"scene": {"objects": [<object>...]}} the objects of a scene
//   {"project": {...}}                   project settings (ProjectSettings.h)
// Faults are collected, not thrown: each names the file, line, column and object, and loading
// goes on where it can so that one pass shows every fault. Templates and assets named in a file
// come from the ResourceStore given.

#include <string>
#include <string_view>

#include "engine/content/ContentError.h"
#include "engine/content/Json.h"

namespace engine {

class ObjectStore;
class ResourceStore;
class Scene;
class Template;

enum class ContentFileKind { Unknown, Template, Scene, Project };

/// The kind of a parsed content file, by its one top-level key; reports a file that has none.
[[nodiscard]] ContentFileKind DetectContentKind(const JsonDocument& document, const std::string& file,
                                                ContentErrors& errors);

/// Parses a text, reporting bad JSON as a content error at its position.
[[nodiscard]] std::optional<JsonDocument> ParseContent(std::string_view text, const std::string& file,
                                                       ContentErrors& errors);

/// Builds the template file's object tree into `target` (a fresh Template; its root becomes the
/// file's top object). Returns true when no fault was found.
[[nodiscard]] bool LoadTemplateInto(const JsonDocument& document, const std::string& file, Template& target,
                                    ResourceStore& store, ContentErrors& errors);

/// Builds a scene file's objects as roots of a live scene, inside one Scene::BuildScope: every
/// field of every object is set before the first creation callback runs. Returns true when no
/// fault was found.
[[nodiscard]] bool LoadSceneInto(const JsonDocument& document, const std::string& file, Scene& scene,
                                 ResourceStore& store, ContentErrors& errors);

/// Builds a scene file's objects into a store that is not live (no callbacks run), to check it.
[[nodiscard]] bool CheckSceneInto(const JsonDocument& document, const std::string& file, ObjectStore& target,
                                  ResourceStore& store, ContentErrors& errors);

/// The largest content file read, in bytes; a larger one is refused from its size, unread.
inline constexpr size_t kMaxContentFileBytes = 8u << 20;
/// The most items a list field (a profile's points, a mesh's vertices) takes.
inline constexpr size_t kMaxListItems = 100'000;

/// Reads the whole file; reports a file that cannot be read or is larger than kMaxContentFileBytes.
[[nodiscard]] std::optional<std::string> ReadContentFile(const std::string& path, ContentErrors& errors);

}  // namespace engine
