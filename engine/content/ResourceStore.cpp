/*
 * Finds content by bare name and caches what was loaded from it. The constructor indexes the
 * search folders once into m_files, keyed by file stem; FindFile picks a file from that index, and
 * template, scene and asset loading build on it. Template and asset lookups remember failures as
 * well as successes, so a broken or absent item is not tried again unless ReloadTemplate drops a
 * template's entry. Loading a template can lead back into LookUpTemplate, and m_loadingStack then
 * reveals a template that copies itself. Faults in content files gather in m_errors, while
 * LoadScene and the Get functions do the logging.
 */
#include "engine/content/ResourceStore.h"

#include <algorithm>
#include <system_error>

#include "engine/content/AssetLoaders.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
ResourceStore*& CurrentStore() {
  static ResourceStore* store = nullptr;
  return store;
}

const std::vector<std::string> kContentExtensions{".json"};

std::string JoinExtensions(const std::vector<std::string>& extensions) {
  std::string out;
  for (const std::string& e : extensions) out += (out.empty() ? "" : ", ") + e;
  return out;
}

bool SamePath(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

// Logs the faults recorded since `from`.
void LogErrors(const ContentErrors& errors, size_t from) {
  for (size_t i = from; i < errors.size(); ++i) Log::Error("content", errors[i].Format());
}
}  // namespace

ResourceStore::ResourceStore(std::vector<fs::path> searchPaths)
    : m_searchPaths(std::move(searchPaths)), m_previous(CurrentStore()) {
  // Indexing in search order keeps the entries of each stem grouped by folder, earliest first,
  // which FindFile relies on.
  for (size_t i = 0; i < m_searchPaths.size(); ++i) IndexFolder(i);
  CurrentStore() = this;
}

ResourceStore::~ResourceStore() {
  // Only the current store hands back to its predecessor; destroying another one leaves Current()
  // as it is.
  if (CurrentStore() == this) CurrentStore() = m_previous;
}

ResourceStore* ResourceStore::Current() { return CurrentStore(); }

ResourceStore* ResourceStore::For(const Scene* scene) {
  if (ResourceStore* provided = FindService<ResourceStore>(scene)) return provided;
  return Current();
}

void ResourceStore::ProvideTo(Scene& scene) { scene.Services().Provide<ResourceStore>(*this, m_alive); }

std::string ResourceStore::DisplayName(const fs::path& file) {
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  const fs::path absolute = fs::absolute(file, ec);
  // With /work as the current folder, /work/content/A.json is shown as content/A.json; a file
  // outside it, whose relative path would begin with "..", is shown as it was given.
  if (!ec) {
    const fs::path relative = absolute.lexically_normal().lexically_relative(here);
    if (!relative.empty() && *relative.begin() != "..") return relative.generic_string();
  }
  return file.generic_string();
}

void ResourceStore::IndexFolder(size_t folder) {
  const fs::path& root = m_searchPaths[folder];
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return;
  std::vector<fs::path> files;
  // Errors go to `ec` instead of being thrown; one from advancing the iterator ends the walk, and
  // the files found so far are still indexed.
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path& p = it->path();
    const std::string name = p.filename().string();
    if (!name.empty() && name[0] == '.') {  // hidden files and folders (editor and VCS leftovers)
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    // If a nested search folder were walked here as well, AllContentFiles would list its files
    // twice, and a name held by both folders could turn ambiguous.
    if (it->is_directory(ec)) {
      // Another search folder inside this one is searched at its own place in the order.
      for (size_t other = 0; other < m_searchPaths.size(); ++other)
        if (other != folder && SamePath(p, m_searchPaths[other])) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file(ec)) files.push_back(p);
  }
  std::sort(files.begin(), files.end());  // the walk's order is the file system's; keep runs alike
  // Only the last extension is cut off, so "a.b.json" is found as "a.b".
  for (const fs::path& p : files) m_files[p.stem().string()].push_back({p, folder});
}

std::optional<fs::path> ResourceStore::FindFile(std::string_view name, const std::vector<std::string>& extensions,
                                                std::string& problem) const {
  std::vector<const FileEntry*> found;
  // The extension is tested before the folder, so a file of another type in an earlier folder
  // hides nothing. With Ramp.json in folders 0 and 1, the one in folder 0 wins; with x/Ramp.json
  // and y/Ramp.json both in folder 0, the name is ambiguous.
  if (auto it = m_files.find(name); it != m_files.end())
    for (const FileEntry& f : it->second) {
      if (std::find(extensions.begin(), extensions.end(), f.path.extension().string()) == extensions.end()) continue;
      if (!found.empty() && found.front()->folder != f.folder) break;  // an earlier folder has it
      found.push_back(&f);
    }
  if (found.size() == 1) return found.front()->path;
  if (found.empty()) {
    std::string folders;
    for (const fs::path& p : m_searchPaths) folders += (folders.empty() ? "" : ", ") + DisplayName(p);
    problem = "no file " + std::string(name) + " (" + JoinExtensions(extensions) + ") under " +
              (folders.empty() ? std::string("no search folder") : folders) +
              SuggestNames(name, Names(extensions), "names");
    return std::nullopt;
  }
  problem = "the name " + Quoted(name) + " is ambiguous: ";
  for (size_t i = 0; i < found.size(); ++i) problem += (i ? " and " : "") + DisplayName(found[i]->path);
  problem += "; rename one";
  return std::nullopt;
}

std::vector<std::string> ResourceStore::Names(const std::vector<std::string>& extensions) const {
  std::vector<std::string> names;
  for (const auto& [stem, entries] : m_files)
    for (const FileEntry& f : entries)
      if (std::find(extensions.begin(), extensions.end(), f.path.extension().string()) != extensions.end()) {
        names.push_back(stem);
        break;
      }
  return names;
}

std::vector<fs::path> ResourceStore::AllContentFiles() const {
  std::vector<const FileEntry*> entries;
  for (const auto& [stem, list] : m_files)
    for (const FileEntry& f : list)
      if (f.path.extension() == ".json") entries.push_back(&f);
  // Search order first, then path. Files whose name an earlier folder also has are kept here,
  // though FindFile would pass over them.
  std::stable_sort(entries.begin(), entries.end(), [](const FileEntry* a, const FileEntry* b) {
    return a->folder != b->folder ? a->folder < b->folder : a->path < b->path;
  });
  std::vector<fs::path> out;
  out.reserve(entries.size());
  for (const FileEntry* f : entries) out.push_back(f->path);
  return out;
}

void ResourceStore::AddErrors(const ContentErrors& errors) {
  m_errors.insert(m_errors.end(), errors.begin(), errors.end());
}

// ---- templates ----

Template* ResourceStore::GetTemplate(std::string_view name) {
  // Both values are taken before the lookup, which may add an entry and errors. A missing file is
  // not recorded in m_errors, hence the separate log below; a failure already known is not logged
  // again.
  const size_t before = m_errors.size();
  const bool known = m_templates.count(name) > 0;
  TemplateLookup t = LookUpTemplate(name, TemplateUse::Reference);
  LogErrors(m_errors, before);
  if (!t.found && !known && m_errors.size() == before) Log::Error("content", t.problem);
  return t.found;
}

void ResourceStore::ReloadTemplate(std::string_view name) {
  auto it = m_templates.find(name);
  // An entry still loading is left alone, since LoadTemplateFile is working on it by reference.
  if (it == m_templates.end() || it->second.loading) return;
  // The old template is kept, not destroyed, because callers may still hold the raw pointer
  // GetTemplate gave them.
  if (it->second.tmpl) m_reloaded.push_back(std::move(it->second.tmpl));
  // Without an entry the next lookup reads the file again, but through the same index: a file
  // created after the folders were indexed is still not found.
  m_templates.erase(it);
}

ResourceStore::TemplateLookup ResourceStore::LookUpTemplate(std::string_view name, TemplateUse use) {
  if (auto it = m_templates.find(name); it != m_templates.end()) {
    TemplateEntry& entry = it->second;
    // While a template is loading, a Reference gets the pointer to the unfinished template, but a
    // Copy would never end. If A copies B and B copies A, the stack holds A, B and the message
    // shows A -> B -> A.
    if (entry.loading && use == TemplateUse::Copy) {
      std::string chain;
      auto from = std::find(m_loadingStack.begin(), m_loadingStack.end(), name);
      for (auto s = from; s != m_loadingStack.end(); ++s) chain += *s + " -> ";
      return {nullptr, "template " + Quoted(name) + " uses itself (" + chain + std::string(name) +
                           "); a template cannot contain a copy of itself"};
    }
    if (entry.failed) return {nullptr, entry.problem};
    return {entry.tmpl.get(), ""};
  }
  std::string problem;
  std::optional<fs::path> file = FindFile(name, kContentExtensions, problem);
  // This reference is held while nested templates add entries of their own, so m_templates must be
  // a container whose references survive insertion.
  TemplateEntry& entry = m_templates[std::string(name)];
  if (!file) {
    entry.failed = true;  // the folders are indexed once: asking again finds nothing new
    entry.problem = "no template " + Quoted(name) + ": " + problem;
    return {nullptr, entry.problem};
  }
  Template* t = LoadTemplateFile(std::string(name), *file, entry);
  return {t, t ? "" : entry.problem};
}

Template* ResourceStore::LoadTemplateFile(const std::string& name, const fs::path& file, TemplateEntry& entry) {
  const std::string shown = DisplayName(file);
  // A list of its own, so that the count in the message covers this file; nested templates add
  // theirs to m_errors themselves, ahead of these.
  ContentErrors errors;
  bool ok = false;
  if (std::optional<std::string> text = ReadContentFile(file.string(), errors)) {
    if (std::optional<JsonDocument> doc = ParseContent(*text, shown, errors)) {
      const ContentFileKind kind = DetectContentKind(*doc, shown, errors);
      if (kind == ContentFileKind::Template) {
        // The template, the flag and the stack entry must be in place before LoadTemplateInto
        // runs, because lookups made during the load read all three.
        entry.tmpl = std::make_unique<Template>(name);
        entry.loading = true;
        m_loadingStack.push_back(name);
        ok = LoadTemplateInto(*doc, shown, *entry.tmpl, *this, errors);
        m_loadingStack.pop_back();
        entry.loading = false;
      } else if (kind != ContentFileKind::Unknown) {
        errors.push_back({shown,
                          {1, 1},
                          "",
                          Quoted(name) + " is a " + (kind == ContentFileKind::Scene ? "scene" : "project") +
                              " file, not a template"});
      }
    }
  }
  AddErrors(errors);
  if (ok && errors.empty()) return entry.tmpl.get();
  entry.failed = true;
  entry.tmpl.reset();
  entry.problem = "template " + Quoted(name) + " cannot be used: " + shown + " has " + std::to_string(errors.size()) +
                  (errors.size() == 1 ? " error" : " errors") +
                  (errors.empty() ? "" : " (first: " + errors.front().Format() + ")");
  return nullptr;
}

bool ResourceStore::LoadScene(std::string_view name, Scene& scene) {
  const size_t before = m_errors.size();
  ContentErrors errors;
  std::string problem;
  bool ok = false;
  if (std::optional<fs::path> file = FindFile(name, kContentExtensions, problem)) {
    const std::string shown = DisplayName(*file);
    if (std::optional<std::string> text = ReadContentFile(file->string(), errors))
      if (std::optional<JsonDocument> doc = ParseContent(*text, shown, errors)) {
        // Faults of templates loaded on the way go to m_errors directly, before the scene's own.
        ok = LoadSceneInto(*doc, shown, scene, *this, errors);
      }
  } else {
    errors.push_back({"", {}, "", "no scene " + Quoted(name) + ": " + problem});
  }
  AddErrors(errors);
  LogErrors(m_errors, before);
  return ok && errors.empty();
}

// ---- assets ----

ResourceStore::AssetLookup ResourceStore::LookUpAsset(std::string_view kind, std::string_view name) {
  // The newline keeps the parts apart: kind "ab" with name "c" and kind "a" with name "bc" would
  // otherwise share a key.
  const std::string key = std::string(kind) + '\n' + std::string(name);
  if (auto it = m_assets.find(key); it != m_assets.end()) return it->second;
  AssetLookup result;
  const AssetLoaders::Entry* loader = AssetLoaders::Find(kind);
  if (!loader) {
    result.problem = "no loader for assets of kind " + Quoted(kind) +
                     "; the engine area that owns them registers one with AssetLoaders::Register" +
                     SuggestNames(kind, AssetLoaders::Kinds(), "kinds");
  } else {
    AssetRequest request{std::string(name), {}};
    bool found = true;
    // A loader that lists no extensions needs no file: it gets the name and an empty path.
    if (!loader->extensions.empty()) {
      std::string problem;
      if (std::optional<fs::path> file = FindFile(name, loader->extensions, problem))
        request.path = *file;
      else {
        result.problem = "no " + std::string(kind) + " " + Quoted(name) + ": " + problem;
        found = false;
      }
    }
    if (found) {
      std::string error;
      result.found = loader->load(request, error);
      if (!result.found)
        result.problem = std::string(kind) + " " + Quoted(name) +
                         (request.path.empty() ? std::string() : " (" + DisplayName(request.path) + ")") + ": " +
                         (error.empty() ? std::string("the loader made nothing") : error);
    }
  }
  // The address can serve as a key because the copy put in m_assets below keeps the asset alive,
  // so its address is not reused. If a loader returns one object for two names, the later name
  // stands.
  if (result.found) m_assetNames[result.found.get()] = std::string(name);
  m_assets[key] = result;
  return result;
}

std::shared_ptr<void> ResourceStore::GetAsset(std::string_view kind, std::string_view name) {
  // Must be asked before the lookup, which stores the key; a failure already stored is returned
  // without another log line.
  const bool known = m_assets.count(std::string(kind) + '\n' + std::string(name)) > 0;
  AssetLookup a = LookUpAsset(kind, name);
  if (!a.found && !known) Log::Error("content", a.problem);
  return a.found;
}

std::string ResourceStore::AssetName(const void* asset) const {
  auto it = m_assetNames.find(asset);
  return it == m_assetNames.end() ? std::string() : it->second;
}

}  // namespace engine
