// Finding names that denote the same file, so that no output lands on another output or an input.
#include "frame/output_clashes.h"

#include <filesystem>
#include <system_error>
#include <unordered_map>

namespace tintora {

std::string sameFileKey(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path path = fs::absolute(name, error);
    if (error) {
        return fs::path(name).lexically_normal().string();
    }
    fs::path resolved = fs::weakly_canonical(path, error);
    return error ? path.lexically_normal().string() : resolved.string();
}

std::vector<std::optional<std::size_t>> findOutputClashes(const std::vector<std::string>& outputs) {
    std::vector<std::optional<std::size_t>> clashes(outputs.size());
    std::unordered_map<std::string, std::size_t> firstByKey;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const auto [first, inserted] = firstByKey.try_emplace(sameFileKey(outputs[i]), i);
        if (!inserted) {
            clashes[i] = first->second;
        }
    }
    return clashes;
}

}  // namespace tintora
