// What playback goes through: a file's frames by number, or the files of a list one frame each.
#include "playback/play_list.h"

#include <utility>

namespace tintora {

PlayList PlayList::framesOf(std::string path, FrameLayout layout, std::uint64_t fileLength) {
    PlayList list;
    list.files_.push_back(std::move(path));
    list.layout_ = layout;
    list.fileLength_ = fileLength;
    return list;
}

PlayList PlayList::files(std::vector<std::string> paths) {
    PlayList list;
    list.files_ = std::move(paths);
    return list;
}

std::uint64_t PlayList::count() const {
    return layout_ ? layout_->frameCount() : files_.size();
}

PlayItem PlayList::item(std::uint64_t index) const {
    if (layout_) {
        return {files_.front(), index + 1};
    }
    return {files_[index], 1};
}

}  // namespace tintora
