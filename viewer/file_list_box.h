// The hidden list of a folder's frame files that Space and Backspace step through.
#pragma once

#include <string>
#include <vector>

namespace tintora {

// Holds the names (without folder) of the "*.dt", "*.yuv" and "*.y4m" regular files of one folder,
// hidden files left out, sorted alphabetically without regard to case. It reads a folder only when
// it is asked for a folder other than the one it holds, so files added or removed since stay unseen
// until another folder has been listed in between. It never changes the current directory.
class FileListBox {
  public:
    static constexpr const char* kMask = "*.dt;*.yuv;*.y4m";

    // Starts at the process's current directory (read only when first asked for).
    FileListBox();
    // Starts at startFolder, which is not read until it is asked for.
    explicit FileListBox(std::string startFolder);

    // Holds the folder that text names (a trailing "/" makes no difference; a relative folder is
    // resolved against the current directory), reading it when it differs from the folder held
    // or when nothing has been read yet. An empty text keeps the folder held. Throws
    // Error(FolderUnreadable) naming the folder when it cannot be read; the folder and list held
    // then stay as they were.
    void setDirectory(const std::string& text);

    const std::string& directory() const { return directory_; }
    const std::vector<std::string>& items() const { return items_; }
    int count() const { return static_cast<int>(items_.size()); }
    // Position of name in the list, compared exactly; -1 when it is not there.
    int indexOf(const std::string& name) const;
    // The name at position; throws Error(ListIndexOutOfRange) with the position when it lies
    // outside the list.
    const std::string& entry(int position) const;

    // Whether a file name matches the mask, without regard to case.
    static bool matchesMask(const std::string& name);

  private:
    void read(const std::string& folder);

    std::string directory_;
    bool read_ = false;
    std::vector<std::string> items_;
};

}  // namespace tintora
