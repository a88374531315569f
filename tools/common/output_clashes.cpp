// Finding names that denote the same file, so that no output lands on another output or an input.
#include "tools/common/output_clashes.h"

#include <filesystem>
#include <system_error>

namespace tintora {

std::string sameFileKey(const std::filesystem::path& name) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path path = fs::absolute(name, error);
    if (error) {
        return name.lexically_normal().string();
    }
    fs::path resolved = fs::weakly_canonical(path, error);
    return error ? path.lexically_normal().string() : resolved.string();
}

std::string OutputClaims::keyOf(const std::string& output, bool numbered) {
    if (!numbered) {
        return sameFileKey(output);
    }
    // The folder resolved, the name as it stands: the numbered files are not the unnumbered one.
    const std::filesystem::path path(output);
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    return sameFileKey(folder) + '\0' + path.filename().string();
}

std::vector<OutputClaim> OutputClaims::claim(const std::string& key, const std::string& input,
                                             std::uint64_t lastFrame) {
    std::vector<OutputClaim>& claims = claims_[key];
    std::vector<OutputClaim> earlier = claims;
    claims.push_back({input, lastFrame});
    return earlier;
}

}  // namespace tintora
