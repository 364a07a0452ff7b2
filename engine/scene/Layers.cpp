/*
 * Keeps one shared table of layer names, built on first use, in which an empty string marks an
 * unnamed layer.
 */
#include "engine/scene/Layers.h"

#include <array>

namespace engine::Layers {
namespace {
std::array<std::string, kCount>& Names() {
  static std::array<std::string, kCount> names = [] {
    std::array<std::string, kCount> n;
    n[0] = "Default";
    return n;
  }();
  return names;
}
}  // namespace

void SetName(int index, std::string name) {
  if (index >= 0 && index < kCount) Names()[index] = std::move(name);
}

const std::string& Name(int index) {
  static const std::string empty;
  return index >= 0 && index < kCount ? Names()[index] : empty;
}

std::optional<int> FromName(std::string_view name) {
  // Without this check an empty name would match the first unnamed layer, which is index 1 after
  // Reset.
  if (name.empty()) return std::nullopt;
  for (int i = 0; i < kCount; ++i)
    if (Names()[i] == name) return i;
  return std::nullopt;
}

void Reset() {
  for (auto& n : Names()) n.clear();
  Names()[0] = "Default";
}

}  // namespace engine::Layers
