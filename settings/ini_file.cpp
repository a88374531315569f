// The INI layer: parses the file on every call and rewrites it safely through a renamed temp file.
#include "settings/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/file_writing.h"
#include "base/output_file.h"
#include "base/paths.h"
#include "base/whole_number.h"

namespace tintora {
namespace {

constexpr std::size_t kMaxValueLength = 2047;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names match without regard to ASCII case; other bytes must be equal.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

// One line of the file: its text and its ending ("\n" or "\r\n"; on an unterminated last line,
// none, or a lone "\r", which reads as the "\r\n" it lacks the "\n" of).
struct Line {
    std::string_view text;
    std::string_view ending;
};

enum class LineKind { kOther, kSection, kKey };

struct ParsedLine {
    LineKind kind = LineKind::kOther;
    std::string_view name;       // section or key name, blanks trimmed
    std::string_view value;      // key value, blanks trimmed
    std::size_t valueStart = 0;  // offset in the line's text where the value's place begins
};

std::vector<Line> splitLines(std::string_view content) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t nl = content.find('\n', pos);
        if (nl == std::string_view::npos) {
            std::string_view last = content.substr(pos);
            std::size_t textEnd = last.back() == '\r' ? last.size() - 1 : last.size();
            lines.push_back({last.substr(0, textEnd), last.substr(textEnd)});
            break;
        }
        std::size_t textEnd = (nl > pos && content[nl - 1] == '\r') ? nl - 1 : nl;
        lines.push_back(
            {content.substr(pos, textEnd - pos), content.substr(textEnd, nl + 1 - textEnd)});
        pos = nl + 1;
    }
    return lines;
}

// A section line starts with "[" (after blanks) and names what lies up to the first "]" or the
// end of the line. Comment lines (";" or "#") and lines without "=" are neither sections nor keys.
ParsedLine parseLine(std::string_view text) {
    ParsedLine parsed;
    std::size_t first = 0;
    while (first < text.size() && isBlank(text[first]))
        ++first;
    if (first == text.size())
        return parsed;
    char lead = text[first];
    if (lead == ';' || lead == '#')
        return parsed;
    if (lead == '[') {
        std::string_view rest = text.substr(first + 1);
        std::size_t close = rest.find(']');
        parsed.kind = LineKind::kSection;
        parsed.name = trimBlanks(rest.substr(0, close));
        return parsed;
    }
    std::size_t eq = text.find('=', first);
    if (eq == std::string_view::npos)
        return parsed;
    std::size_t valueStart = eq + 1;
    while (valueStart < text.size() && isBlank(text[valueStart]))
        ++valueStart;
    parsed.kind = LineKind::kKey;
    parsed.name = trimBlanks(text.substr(first, eq - first));
    parsed.value = trimBlanks(text.substr(valueStart));
    parsed.valueStart = valueStart;
    return parsed;
}

// A UTF-8 byte order mark at the start of the file belongs to no name; it is kept when rewriting.
std::size_t bomLength(std::string_view content) {
    return content.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

// Where a key stands in the file: the first section with the name, then its first key line.
struct Lookup {
    bool sectionFound = false;
    std::size_t keyLine = 0;  // valid when keyFound
    bool keyFound = false;
    std::size_t lastNonBlankLine = 0;  // of the section: its header or its last non-blank line
};

Lookup lookUp(const std::vector<Line>& lines, std::string_view section, std::string_view key,
              std::vector<ParsedLine>* parsedOut = nullptr) {
    Lookup found;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ParsedLine parsed = parseLine(lines[i].text);
        if (parsedOut != nullptr)
            parsedOut->push_back(parsed);
        if (parsed.kind == LineKind::kSection) {
            if (found.sectionFound)
                break;
            inSection = sameName(parsed.name, section);
            if (inSection) {
                found.sectionFound = true;
                found.lastNonBlankLine = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (!trimBlanks(lines[i].text).empty())
            found.lastNonBlankLine = i;
        if (!found.keyFound && parsed.kind == LineKind::kKey && sameName(parsed.name, key)) {
            found.keyFound = true;
            found.keyLine = i;
        }
    }
    return found;
}

// Reads a whole regular file; nullopt-like false when it is missing, not a regular file, or
// unreadable. Opening never blocks (a FIFO under the name is refused, not waited on).
enum class ReadResult { kRead, kMissing, kUnreadable };

ReadResult readWholeFile(const std::string& path, std::string& content) {
    content.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? ReadResult::kMissing : ReadResult::kUnreadable;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadResult::kUnreadable;
    }
    if (st.st_size > 0)
        content.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            content.clear();
            return ReadResult::kUnreadable;
        }
        if (n == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ReadResult::kRead;
}

// Writable follows the permission bits as well as access(): a file or folder without any write
// bit counts as read-only even for root, who would otherwise be let through.
bool isWritable(const std::string& path, const struct stat& st) {
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(path.c_str(), W_OK) == 0;
}

std::string absolutePath(const std::string& path) {
    if (!path.empty() && path.front() == '/')
        return path;
    std::string cwd;
    if (char* dir = ::getcwd(nullptr, 0)) {
        cwd = dir;
        std::free(dir);
    }
    if (cwd.empty())
        return path;
    if (cwd.back() != '/')
        cwd += '/';
    return cwd + path;
}

// Creates each missing folder of an absolute path, new ones private to the user.
bool makeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

bool hasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// The whole new file text with key=value set in section.
std::string editedContent(std::string_view content, const std::string& section,
                          const std::string& key, const std::string& value) {
    std::size_t bom = bomLength(content);
    std::vector<Line> lines = splitLines(content.substr(bom));
    std::vector<ParsedLine> parsed;
    Lookup found = lookUp(lines, section, key, &parsed);

    // New lines follow the file's own line ending; a file without one gets "\n".
    std::string_view newline = "\n";
    if (!lines.empty() && !lines.front().ending.empty())
        newline = lines.front().ending == "\n" ? "\n" : "\r\n";
    // What an unterminated last line needs before another line can follow it.
    auto completion = [&](const Line& line) -> std::string_view {
        if (line.ending.empty())
            return newline;
        return line.ending == "\r" ? "\n" : "";
    };

    std::string out;
    out.reserve(content.size() + section.size() + key.size() + value.size() + 8);
    out.append(content.substr(0, bom));
    auto appendLine = [&](const Line& line) {
        out.append(line.text);
        out.append(line.ending);
    };

    if (found.keyFound) {
        // Keep everything up to the value's place (name, "=", blanks) and the line's ending.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i != found.keyLine) {
                appendLine(lines[i]);
                continue;
            }
            out.append(lines[i].text.substr(0, parsed[i].valueStart));
            out.append(value);
            out.append(lines[i].ending);
        }
        return out;
    }
    std::string keyLine = key + "=" + value;
    if (found.sectionFound) {
        // The key goes right after the section's last non-blank line.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            appendLine(lines[i]);
            if (i == found.lastNonBlankLine) {
                std::string_view complete = completion(lines[i]);
                out.append(complete);
                out.append(keyLine);
                out.append(complete.empty() ? lines[i].ending : newline);
            }
        }
        return out;
    }
    // A new section at the end of the file, after a blank line when the file has text.
    for (const Line& line : lines)
        appendLine(line);
    if (!lines.empty()) {
        out.append(completion(lines.back()));
        if (!trimBlanks(lines.back().text).empty())
            out.append(newline);
    }
    out.append("[" + section + "]");
    out.append(newline);
    out.append(keyLine);
    out.append(newline);
    return out;
}

}  // namespace

IniFile::IniFile(std::string fileName, bool createFolder)
    : fileName_(std::move(fileName)), createFolder_(createFolder) {}

std::string IniFile::readString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    std::string content;
    if (readWholeFile(fileName_, content) != ReadResult::kRead)
        return defaultValue;
    std::string_view text = content;
    std::vector<Line> lines = splitLines(text.substr(bomLength(text)));
    std::vector<ParsedLine> parsed;
    Lookup found = lookUp(lines, section, key, &parsed);
    if (!found.keyFound)
        return defaultValue;
    std::string_view value = parsed[found.keyLine].value;
    if (value.size() > kMaxValueLength) {
        // Cut at a character boundary: a UTF-8 character that would be split is dropped whole.
        auto isContinuation = [&](std::size_t i) {
            return (static_cast<unsigned char>(value[i]) & 0xC0) == 0x80;
        };
        std::size_t cut = kMaxValueLength;
        if (isContinuation(cut)) {
            std::size_t lead = cut;
            while (lead > cut - 3 && isContinuation(lead))
                --lead;
            if (!isContinuation(lead))
                cut = lead;
        }
        value = value.substr(0, cut);
    }
    return std::string(value);
}

// "0x"/"0X" followed by text is read as "$" plus that text by the whole-number conversion: one
// to eight significant hex digits and nothing else, taken as a 32-bit pattern.
std::int32_t IniFile::readInteger(const std::string& section, const std::string& key,
                                  std::int32_t defaultValue) const {
    std::string text = readString(section, key, std::string());
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text = "$" + text.substr(2);
    }
    return tryStrToInt(text).value_or(defaultValue);
}

void IniFile::writeString(const std::string& section, const std::string& key,
                          const std::string& value) {
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)) {
        throw std::invalid_argument("INI names and values are single lines");
    }
    const std::string fullPath = absolutePath(fileName_);
    const Error refused(ErrorKind::CannotWriteSettings, {fullPath});

    // A symbolic link is followed, so the file it names is the one rewritten.
    std::string target = fullPath;
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* resolved = ::realpath(target.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }

    std::string content;
    bool exists = false;
    if (::stat(target.c_str(), &st) == 0) {
        exists = true;
        if (!S_ISREG(st.st_mode) || !isWritable(target, st))
            throw refused;
        if (readWholeFile(target, content) != ReadResult::kRead)
            throw refused;
    } else if (errno != ENOENT) {
        throw refused;
    }
    // The folder as a name to open: "." for a name without one.
    const std::string folder = ExtractDir(target).empty() ? "." : ExtractDir(target);
    struct stat folderStat {};
    if (createFolder_ && ::stat(folder.c_str(), &folderStat) != 0 && errno == ENOENT &&
        !makeFolders(folder)) {
        throw refused;
    }
    if (::stat(folder.c_str(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode) ||
        !isWritable(folder, folderStat)) {
        throw refused;
    }

    const std::string newContent = editedContent(content, section, key, value);

    // Written beside the file under another name and renamed over it, so that the file is
    // always whole: the old content or the new.
    AtomicOutput output(target);
    if (!output.open().empty())
        throw refused;
    const int fd = output.fd();
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
        // Keep the old owner when root rewrites someone else's file; failing that is harmless.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Not ours to give away: the file then belongs to whoever wrote it.
        }
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // A file that did not get its mode, its content or onto the disk is removed unrenamed.
    if (::fchmod(fd, mode) != 0 || writeAll(fd, newContent.data(), newContent.size()) != 0 ||
        ::fsync(fd) != 0 || !output.commit().empty()) {
        throw refused;
    }
    // Make the rename itself durable; the new file is already complete either way.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

void IniFile::writeInteger(const std::string& section, const std::string& key, std::int32_t value) {
    writeString(section, key, std::to_string(value));
}

}  // namespace tintora
