#pragma once
// Templates and assets by name ("Level3", "Moto", "Click"), loaded on first use from the content
// folders and kept for the store's life. Files are found by name, recursively, in each folder
// of the search path in turn: the first folder that has the name wins, so an edition puts its
// setting's folder before the shared one. A name found twice within one folder is an error
// (ambiguous), as is a name found nowhere. Main thread only.
//
//   engine::ResourceStore store({"content/settings/hills", "content"});
//   engine::Template* level = store.GetTemplate("Level3");    // nullptr (logged) if absent or faulty
//   scene.Instantiate(level->Root(), {0, 0, 0}, engine::Quaternion::Identity());
//   auto clip = store.GetAsset<AudioClip>("Click");
//
// Copies of templates keep references to template objects and assets; keep the store alive
// while scenes made from it are.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ContentError.h"

namespace engine {

class GameObject;
class Scene;
class Template;

class ResourceStore {
public:
  /// Searches these folders, in order. Folders that do not exist are skipped (an edition may
  /// have no folder of its own). A folder listed inside another listed folder is searched only
  /// at its own place in the order.
  explicit ResourceStore(std::vector<std::filesystem::path> searchPaths);
  ~ResourceStore();
  ResourceStore(const ResourceStore&) = delete;
  ResourceStore& operator=(const ResourceStore&) = delete;

  /// The most recently created store that is still alive, or nullptr.
  static ResourceStore* Current();
  /// The store `scene` was given (ProvideTo), else Current(): what game code uses, so that
  /// each scene reads its own content.
  static ResourceStore* For(const Scene* scene);
  /// Hands this store to `scene`'s components; it reads absent there once this store is gone.
  void ProvideTo(Scene& scene);

  const std::vector<std::filesystem::path>& SearchPaths() const { return m_searchPaths; }

  // ---- templates ----
  /// The template named `name`, read from `<name>.json` on first use. nullptr when there is no
  /// such template or its file has errors; each problem is logged once and kept in Errors().
  Template* GetTemplate(std::string_view name);

  /// Why a template cannot be had: the loader's view of GetTemplate.
  enum class TemplateUse {
    Copy,       ///< to copy into another file ("use"): a template still loading is a cycle
    Reference,  ///< to refer to: a template still loading (itself, say) is fine
  };
  struct TemplateLookup {
    Template* found = nullptr;
    std::string problem;  ///< when not found: one line saying why and what exists
  };
  TemplateLookup LookUpTemplate(std::string_view name, TemplateUse use);
  /// Forgets what was read of the template `name`, so that the next use reads its file again (a
  /// course rebuilt while it is ridden). The template read before stays alive until the store
  /// goes, for copies that still point at it.
  void ReloadTemplate(std::string_view name);

  /// Loads a scene file (`<name>.json` holding a "scene") into a live scene: every object and
  /// field is set before any creation callback runs. Returns false when the file is missing or
  /// has errors (logged and kept in Errors()); objects built before a fault was found stay.
  bool LoadScene(std::string_view name, Scene& scene);

  // ---- assets ----
  /// The asset of `kind` named `name`, made by the kind's registered loader (AssetLoaders) on
  /// first use. nullptr when there is no loader, no file or the loader fails (logged once).
  std::shared_ptr<void> GetAsset(std::string_view kind, std::string_view name);
  template <class A>
  std::shared_ptr<A> GetAsset(std::string_view name) {
    return std::static_pointer_cast<A>(GetAsset(A::kAssetKind, name));
  }
  struct AssetLookup {
    std::shared_ptr<void> found;
    std::string problem;
  };
  AssetLookup LookUpAsset(std::string_view kind, std::string_view name);
  /// The name an asset was loaded under, or "" when it did not come from this store.
  std::string AssetName(const void* asset) const;

  // ---- files ----
  /// The file for `name` with one of `extensions` (".json"), first search folder first;
  /// nullopt with `problem` set when there is none or the name is ambiguous.
  std::optional<std::filesystem::path> FindFile(std::string_view name, const std::vector<std::string>& extensions,
                                                std::string& problem) const;
  /// Names of the files with these extensions that the search path offers, sorted.
  std::vector<std::string> Names(const std::vector<std::string>& extensions) const;
  /// Every content file (.json) that lookups by name resolve to, and those they hide, in
  /// search order; for checking.
  std::vector<std::filesystem::path> AllContentFiles() const;

  /// Every content fault found so far, in the order found.
  const ContentErrors& Errors() const { return m_errors; }
  /// Records faults (the loader and check-content use this).
  void AddErrors(const ContentErrors& errors);

  /// A file's name for messages: relative to the working folder when inside it.
  static std::string DisplayName(const std::filesystem::path& file);

private:
  std::shared_ptr<const int> m_alive = std::make_shared<const int>(0);  // expires with the store, for ProvideTo
  struct TemplateEntry {
    std::unique_ptr<Template> tmpl;
    bool loading = false;
    bool failed = false;
    std::string problem;  // why it failed, for later lookups
  };
  struct FileEntry {
    std::filesystem::path path;
    size_t folder;  // index into m_searchPaths
  };

  void IndexFolder(size_t folder);
  Template* LoadTemplateFile(const std::string& name, const std::filesystem::path& file, TemplateEntry& entry);

  std::vector<std::filesystem::path> m_searchPaths;
  std::map<std::string, std::vector<FileEntry>, std::less<>> m_files;  // by stem, search order
  std::map<std::string, TemplateEntry, std::less<>> m_templates;
  std::vector<std::unique_ptr<Template>> m_reloaded;         // templates read again since: kept alive
  std::vector<std::string> m_loadingStack;                   // template names being loaded, outermost first
  std::map<std::string, AssetLookup, std::less<>> m_assets;  // by kind + '\n' + name
  std::map<const void*, std::string> m_assetNames;
  ContentErrors m_errors;
  ResourceStore* m_previous;
};

}  // namespace engine
