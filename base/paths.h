// Splitting a path into its folder and its name, and asking whether a path names a folder.
#pragma once

#include <string>

namespace tintora {

// The part of path up to and including its last "/"; empty when there is none.
std::string ExtractDir(const std::string& path);

// The part of path after its last "/"; the whole path when there is none.
std::string ExtractFileName(const std::string& path);

// Whether path names an existing folder (or a link to one).
bool isExistingFolder(const std::string& path);

}  // namespace tintora
