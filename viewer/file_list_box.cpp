// The hidden list of a folder's frame files: reading, filtering and ordering a folder's names.
#include "viewer/file_list_box.h"

#include <algorithm>
#include <compare>
#include <filesystem>
#include <system_error>
#include <utility>

#include "base/error.h"

namespace tintora {

namespace {

namespace fs = std::filesystem;

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool endsWithNoCase(const std::string& name, const std::string& suffix) {
    if (name.size() < suffix.size()) {
        return false;
    }
    return std::equal(suffix.begin(), suffix.end(), name.end() - suffix.size(),
                      [](char s, char n) { return s == asciiLower(n); });
}

// Alphabetical without regard to case; names that differ only in case keep a fixed byte order.
bool nameBefore(const std::string& a, const std::string& b) {
    const auto folded = std::lexicographical_compare_three_way(
        a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return static_cast<unsigned char>(asciiLower(x)) <=>
                   static_cast<unsigned char>(asciiLower(y));
        });
    return folded != 0 ? folded < 0 : a < b;
}

// The absolute folder a folder text names, without trailing "/" (except for the root).
std::string folderOf(const std::string& text) {
    std::error_code ec;
    std::string folder = fs::absolute(fs::path(text), ec).string();
    if (ec) {
        folder = text;
    }
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

std::string currentDirectory() {
    std::error_code ec;
    const auto cwd = fs::current_path(ec);
    return ec ? std::string() : cwd.string();
}

[[noreturn]] void cannotRead(const std::string& folder) {
    throw Error(ErrorKind::FolderUnreadable, {folder});
}

}  // namespace

FileListBox::FileListBox() : FileListBox(currentDirectory()) {}

FileListBox::FileListBox(std::string startFolder) : directory_(std::move(startFolder)) {}

bool FileListBox::matchesMask(const std::string& name) {
    return endsWithNoCase(name, ".dt") || endsWithNoCase(name, ".yuv") ||
           endsWithNoCase(name, ".y4m");
}

void FileListBox::setDirectory(const std::string& text) {
    const std::string folder = text.empty() ? directory_ : folderOf(text);
    if (read_ && folder == directory_) {
        return;
    }
    read(folder);
}

void FileListBox::read(const std::string& folder) {
    if (folder.empty()) {
        cannotRead(folder);
    }
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec);
    if (ec) {
        cannotRead(folder);
    }
    for (const fs::directory_iterator end; it != end;) {
        const std::string name = it->path().filename().string();
        // is_regular_file follows a symbolic link, so a link to a regular file counts as one.
        std::error_code statError;
        if (!name.empty() && name.front() != '.' && matchesMask(name) &&
            fs::is_regular_file(it->path(), statError)) {
            names.push_back(name);
        }
        it.increment(ec);
        if (ec) {
            cannotRead(folder);
        }
    }
    std::sort(names.begin(), names.end(), nameBefore);
    directory_ = folder;
    items_ = std::move(names);
    read_ = true;
}

int FileListBox::indexOf(const std::string& name) const {
    // The list is sorted by nameBefore, a total order, so the first entry not before name is the
    // only one that can equal it.
    const auto found = std::lower_bound(items_.begin(), items_.end(), name, nameBefore);
    return found != items_.end() && *found == name ? static_cast<int>(found - items_.begin()) : -1;
}

const std::string& FileListBox::entry(int position) const {
    if (position < 0 || position >= count()) {
        throw Error(ErrorKind::ListIndexOutOfRange, {std::to_string(position)});
    }
    return items_[static_cast<std::size_t>(position)];
}

}  // namespace tintora
