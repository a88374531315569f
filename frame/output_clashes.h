// Finding names that denote the same file, so that no output lands on another output or an input.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tintora {

// One spelling for every name of the same file: absolute, with "." and ".." and the symbolic
// links of the existing part of the path resolved. Two names denote the same file when their
// keys are equal.
std::string sameFileKey(const std::string& name);

// For each output name, the index of the first earlier name that denotes the same file (after
// resolving the folders as far as they exist), or none. The first of a clashing group keeps its
// name; every later one would overwrite it.
std::vector<std::optional<std::size_t>> findOutputClashes(const std::vector<std::string>& outputs);

}  // namespace tintora
