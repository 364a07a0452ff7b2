#pragma once
// The 32 named layers that objects belong to (GameObject::Layer). Layer 0 is "Default". Names
// come from the project's content settings; physics keeps the collision matrix between them.

#include <optional>
#include <string>
#include <string_view>

namespace engine::Layers {

inline constexpr int kCount = 32;

/// Names layer `index` (0..31); an empty name frees it. Out-of-range indices are ignored.
void SetName(int index, std::string name);
/// The layer's name, or "" when unnamed.
const std::string& Name(int index);
/// Index of a named layer, or nullopt.
std::optional<int> FromName(std::string_view name);
/// Back to only "Default" at 0.
void Reset();

}  // namespace engine::Layers
