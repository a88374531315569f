// Finding inputs of one converter run whose outputs would land on the same file.
#include "convert/output_clashes.h"

#include <filesystem>
#include <system_error>
#include <unordered_map>

namespace tintora {

namespace {

// One spelling for every name of the same file: absolute, with "." and ".." and the symbolic
// links of the existing part of the path resolved.
std::string sameFileKey(const std::string& output) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path path = fs::absolute(output, error);
    if (error) {
        return fs::path(output).lexically_normal().string();
    }
    fs::path resolved = fs::weakly_canonical(path, error);
    return error ? path.lexically_normal().string() : resolved.string();
}

}  // namespace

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
