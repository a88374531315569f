// A small INI file: every read and write goes to the file at once, other lines kept as they were.
#pragma once

#include <cstdint>
#include <string>

namespace tintora {

class IniFile {
  public:
    // With createFolder, a write first creates the file's missing folders (private to the user),
    // as a settings file in the user's config folder needs; otherwise a missing folder refuses it.
    explicit IniFile(std::string fileName, bool createFolder = false);
    const std::string& fileName() const { return fileName_; }

    // The key's value (at most 2047 characters), or defaultValue when the file, the section or
    // the key is missing. Section and key names match without regard to case; blanks around
    // names and values are ignored. Reading never fails.
    std::string readString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    // "0x"/"0X" followed by hex digits, or the whole-number conversion; else defaultValue.
    std::int32_t readInteger(const std::string& section, const std::string& key,
                             std::int32_t defaultValue) const;

    // Changes only the key's line (or adds the key at the end of its section, or the section at
    // the end of the file), writing a temporary file in the same folder and renaming it over the
    // old one. Throws Error(CannotWriteSettings) with the full path when the system refuses.
    void writeString(const std::string& section, const std::string& key, const std::string& value);
    void writeInteger(const std::string& section, const std::string& key, std::int32_t value);

  private:
    std::string fileName_;
    bool createFolder_;
};

}  // namespace tintora
