// Splitting a path into its folder and its name.
#pragma once

#include <string>

namespace tintora {

// The part of path up to and including its last "/"; empty when there is none.
std::string ExtractDir(const std::string& path);

}  // namespace tintora
