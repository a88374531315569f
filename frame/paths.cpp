// Splitting a path into its folder and its name.
#include "frame/paths.h"

namespace tintora {

std::string ExtractDir(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace tintora
