#pragma once
// The loaders of asset kinds, registered by the engine areas that own each kind (audio clips,
// materials, meshes, fonts, textures). The resource store asks the loader of a kind for an asset
// by name the first time content or code wants it, and keeps the result.
//
//   // in engine/audio, once at start-up (a static initialiser is fine):
//   engine::AssetLoaders::Register<AudioClip>({".wav", ".ogg"},
//       [](const engine::AssetRequest& r, std::string& error) { return AudioClip::Load(r.path, error); });

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// One asset wanted: its name, and the file found for it (empty for kinds without files).
struct AssetRequest {
  std::string name;
  std::filesystem::path path;
};

/// Makes an asset, or returns nullptr and says why in `error` (one line, no file name needed:
/// the caller adds where the asset was asked for).
using AssetLoadFunction = std::function<std::shared_ptr<void>(const AssetRequest& request, std::string& error)>;

class AssetLoaders {
public:
  struct Entry {
    std::string kind;
    /// File extensions with the dot (".wav"). Empty: the loader makes assets from their name
    /// alone (built-in meshes such as "Cube") and gets an empty path.
    std::vector<std::string> extensions;
    AssetLoadFunction load;
  };

  /// Registers the loader of `kind` (the asset type's kAssetKind). A later registration of the
  /// same kind replaces the earlier one. Main thread or static initialisation only.
  static void Register(std::string kind, std::vector<std::string> extensions, AssetLoadFunction load);

  /// Typed form: the loader returns std::shared_ptr<A> for an asset type A with kAssetKind.
  template <class A>
  static void Register(std::vector<std::string> extensions,
                       std::function<std::shared_ptr<A>(const AssetRequest&, std::string&)> load) {
    Register(std::string(A::kAssetKind), std::move(extensions),
             [load = std::move(load)](const AssetRequest& r, std::string& error) -> std::shared_ptr<void> {
               return load(r, error);
             });
  }

  /// The loader of a kind, or nullptr.
  static const Entry* Find(std::string_view kind);
  /// Every registered kind, sorted.
  static std::vector<std::string> Kinds();
  /// Removes a kind's loader (tests).
  static void Unregister(std::string_view kind);
};

}  // namespace engine
