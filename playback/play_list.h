// What playback goes through: the frames of one file, or frame 1 of each file of a list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/frame_layout.h"

namespace tintora {

// One frame to show: a file and its frame number (from 1).
struct PlayItem {
    std::string file;
    std::uint64_t frameNumber = 1;
    bool operator==(const PlayItem&) const = default;
};

class PlayList {
  public:
    // Frames 1 .. layout.frameCount() of the file at path, whose frames lie as `layout` says
    // when it is fileLength bytes long.
    static PlayList framesOf(std::string path, FrameLayout layout, std::uint64_t fileLength);
    // Frame 1 of each of the files, in order; their layouts are read as each is opened.
    static PlayList files(std::vector<std::string> paths);

    std::uint64_t count() const;
    // The item at index (from 0, less than count()).
    PlayItem item(std::uint64_t index) const;
    // The layout of framesOf's file, and its length then; none for a list of files.
    const std::optional<FrameLayout>& layout() const { return layout_; }
    std::uint64_t fileLength() const { return fileLength_; }

  private:
    std::vector<std::string> files_;
    std::optional<FrameLayout> layout_;
    std::uint64_t fileLength_ = 0;
};

}  // namespace tintora
