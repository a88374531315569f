// Finding names that denote the same file, so that no output lands on another output or an input.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tintora {

// One spelling for every name of the same file: absolute, with "." and ".." and the symbolic
// links of the existing part of the path resolved. Two names denote the same file when their
// keys are equal.
std::string sameFileKey(const std::filesystem::path& name);

// An earlier input and the last frame number it writes.
struct OutputClaim {
    std::string input;
    std::uint64_t lastFrame;
};

// The outputs claimed so far in a run, one entry for each input, so that the memory they take
// follows the inputs and not the frames. An input writes one file, or numbered files NAME_0001.ext,
// NAME_0002.ext, ... in one folder; numbered files of two inputs meet only when both have the same
// NAME in the same folder, and then at the same frame number.
class OutputClaims {
  public:
    // What an input's outputs are known by: its one output's file, or, for numbered outputs, the
    // folder and the unnumbered name they are numbered from. Names of the same file or folder
    // (after resolving them as far as they exist) give the same key.
    static std::string keyOf(const std::string& output, bool numbered);

    // Records that `input` writes under `key` up to frame lastFrame (the largest number for one
    // unnumbered output), and gives the inputs that claimed the key before it, in order. The first
    // of them writing a frame keeps its output; a later one would overwrite it.
    std::vector<OutputClaim> claim(const std::string& key, const std::string& input,
                                   std::uint64_t lastFrame);

  private:
    std::unordered_map<std::string, std::vector<OutputClaim>> claims_;
};

}  // namespace tintora
