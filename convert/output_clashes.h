// Finding inputs of one converter run whose outputs would land on the same file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tintora {

// For each output name, the index of the first earlier name that denotes the same file (after
// resolving the folders as far as they exist), or none. The first of a clashing group keeps its
// name; every later one would overwrite it.
std::vector<std::optional<std::size_t>> findOutputClashes(const std::vector<std::string>& outputs);

}  // namespace tintora
