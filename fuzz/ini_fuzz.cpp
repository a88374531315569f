// Fuzzes the INI layer: random file contents, then reads and one write that must read back while
// every other line of the file stays as it was, byte for byte.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/error.h"
#include "settings/ini_file.h"

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "ini_fuzz: %s\n", what);
    std::abort();
}

const std::string& folder() {
    static const std::string path = [] {
        // A memory file system where there is one: every write syncs, which a disk makes slow.
        const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/tintora-ini-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            fail("no temporary folder");
        return pattern;
    }();
    static const bool cleanUpAtExit = [] {
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        });
        return true;
    }();
    (void)cleanUpAtExit;
    return path;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool hasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Names and values that an INI line can carry unchanged: no line break, no blanks at either end,
// and nothing that would make the line a section, a comment or split it at another "=".
bool plainSection(std::string_view s) {
    return !hasLineBreak(s) && s.find(']') == std::string_view::npos &&
           (s.empty() || (!isBlank(s.front()) && !isBlank(s.back())));
}
bool plainKey(std::string_view s) {
    return !hasLineBreak(s) && s.find('=') == std::string_view::npos &&
           (s.empty() || (!isBlank(s.front()) && !isBlank(s.back()) && s.front() != '[' &&
                          s.front() != ';' && s.front() != '#'));
}
bool plainValue(std::string_view s) {
    return !hasLineBreak(s) && s.size() <= 2047 &&
           (s.empty() || (!isBlank(s.front()) && !isBlank(s.back())));
}

// The old and new file may differ in one place only: text inserted between lines, or a part of
// one line replaced, and then that line must be the key's own line.
void checkOnlyKeyLineChanged(const std::string& before, const std::string& after,
                             std::string_view key) {
    std::size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    const std::string_view removed =
        std::string_view(before).substr(prefix, before.size() - prefix - suffix);
    if (removed.empty())
        return;
    if (removed.find('\n') != std::string_view::npos)
        fail("a write removed a whole line");
    // The old line that held the replaced bytes must be a line of the key.
    const std::size_t start = before.rfind('\n', prefix == 0 ? 0 : prefix - 1);
    const std::size_t lineStart = (start == std::string::npos || prefix == 0) ? 0 : start + 1;
    std::string_view line = std::string_view(before).substr(lineStart);
    line = line.substr(0, line.find('\n'));
    std::size_t bom = 0;
    if (lineStart == 0 && line.substr(0, 3) == "\xEF\xBB\xBF")
        bom = 3;
    line.remove_prefix(bom);
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        fail("a write changed a line that holds no key");
    std::string_view name = line.substr(0, eq);
    while (!name.empty() && isBlank(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && isBlank(name.back()))
        name.remove_suffix(1);
    if (!sameName(name, key))
        fail("a write changed another key's line");
    if (prefix < lineStart + bom + eq + 1)
        fail("a write changed the key's name");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const std::string section = provider.ConsumeRandomLengthString(32);
    const std::string key = provider.ConsumeRandomLengthString(32);
    const std::string value = provider.ConsumeRandomLengthString(2100);
    const std::string before = provider.ConsumeRemainingBytesAsString();

    const std::string path = folder() + "/tintora.ini";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << before;
    }
    tintora::IniFile ini(path);

    // Reading never fails and never gives more than 2047 bytes.
    const std::string oldValue = ini.readString(section, key, "\n");
    if (oldValue != "\n" && oldValue.size() > 2047)
        fail("a read gave more than 2047 bytes");
    (void)ini.readInteger(section, key, 0);

    try {
        ini.writeString(section, key, value);
    } catch (const std::invalid_argument&) {
        if (!hasLineBreak(section) && !hasLineBreak(key) && !hasLineBreak(value)) {
            fail("a single-line write was refused");
        }
        if (readFile(path) != before)
            fail("a refused write changed the file");
        return 0;
    } catch (const tintora::Error&) {
        fail("a write into a writable folder failed");
    }
    const std::string after = readFile(path);
    checkOnlyKeyLineChanged(before, after, key);
    if (plainSection(section) && plainKey(key) && plainValue(value)) {
        if (ini.readString(section, key, "\n") != value)
            fail("what was written does not read back");
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder())) {
        if (entry.path().filename() != "tintora.ini")
            fail("a temporary file was left behind");
    }
    return 0;
}
