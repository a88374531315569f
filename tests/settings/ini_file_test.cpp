// Tests of the INI layer: reading names, values and numbers; writing in place and safely.
#include "settings/ini_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <string>

#include "base/error.h"
#include "temp_folder.h"
#include "viewer/texts/window_texts.h"

namespace tintora {
namespace {

using namespace std::string_literals;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

// ---------------------------------------------------------------------------------------------
// Reading: what "WIDTH" in "FORM" reads as, for one file each.

enum class Setup { kFile, kMissing, kFolder, kFifo };

// One row checks both readers against the same line, as text can be found where no number can.
// `name` becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct ReadCase {
    const char* name;
    Setup setup;
    // Used by kFile alone. A std::string rather than a C string, so that it can carry zero bytes.
    std::string content;
    std::string expectedText;      // readString with default "<none>"
    std::int32_t expectedInteger;  // readInteger with default 7
};

// No row expects 7 as a number read from the file, so getting 7 means that the default was used.
constexpr std::int32_t kDefault = 7;
// Differs from the empty string, which keeps a missing key apart from a key with an empty value.
const std::string kNone = "<none>";

class IniRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, ReadsWidthOfForm) {
    const ReadCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.file("tintora.ini");
    switch (c.setup) {
        case Setup::kFile:
            writeFile(path, c.content);
            break;
        // Nothing is created, so the reads meet a path that does not exist.
        case Setup::kMissing:
            break;
        case Setup::kFolder:
            ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
            break;
        case Setup::kFifo:
            // Opening a FIFO for reading normally blocks until a writer comes, and none does here.
            // The reads must give the defaults instead of hanging.
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
    }
    // Made only after the path has been set up. Neither a missing file nor one of the wrong kind
    // may make the constructor or the reads throw.
    const IniFile ini(path);
    EXPECT_EQ(ini.readString("FORM", "WIDTH", kNone), c.expectedText);
    EXPECT_EQ(ini.readInteger("FORM", "WIDTH", kDefault), c.expectedInteger);
}

// One character more than the 2047 that are kept. What remains is far too large for 32 bits, so
// the integer read falls back to the default.
const std::string kSevens2048(2048, '7');
// With "720" behind it the value has 2048 characters; the cut drops the last one and leaves the
// zeros followed by "72".
const std::string kZeros2045(2045, '0');

// Hexadecimal 0x2D0 is 2 * 256 + 13 * 16 = 720. Eight significant digits fill the 32 bits, so
// 0x80000000 reads as INT32_MIN and a ninth digit gives the default. In the split-character row a
// cut at 2047 bytes would keep 2046 letters and half of a two-byte character, so the cut moves
// back to 2046. The "b" there is a separate literal because it would otherwise be taken as a digit
// of the \xA9 escape. The `s` suffix on the binary rows keeps the text after the first zero byte,
// and a section name with a zero byte inside it is not "FORM".
INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    ::testing::Values(
        ReadCase{"Plain", Setup::kFile, "[FORM]\nWIDTH=640\nHEIGHT=480\n", "640", 640},
        ReadCase{"NamesIgnoreCase", Setup::kFile, "[form]\nwidth=640\n", "640", 640},
        ReadCase{"BlanksAroundNamesAndValues", Setup::kFile,
                 "  [ FORM ]\t\n \t WIDTH \t=  640 \t\n", "640", 640},
        ReadCase{"CrLfLines", Setup::kFile, "[FORM]\r\nWIDTH=640\r\n", "640", 640},
        ReadCase{"NoFinalNewline", Setup::kFile, "[FORM]\nWIDTH=640", "640", 640},
        ReadCase{"FinalLoneCarriageReturn", Setup::kFile, "[FORM]\r\nWIDTH=640\r", "640", 640},
        ReadCase{"ByteOrderMark", Setup::kFile, "\xEF\xBB\xBF[FORM]\nWIDTH=640\n", "640", 640},
        ReadCase{"OtherSectionsFirst", Setup::kFile,
                 "[A]\nWIDTH=1\n\n[FORM]\nX=2\nWIDTH=640\n[B]\n", "640", 640},
        ReadCase{"FirstOfDuplicates", Setup::kFile, "[FORM]\nWIDTH=1\nWIDTH=2\n[FORM]\nWIDTH=3\n",
                 "1", 1},
        ReadCase{"KeyInAnotherSection", Setup::kFile, "[FORMS]\nWIDTH=640\n[FORM]\n", kNone,
                 kDefault},
        ReadCase{"KeyBeforeAnySection", Setup::kFile, "WIDTH=640\n[FORM]\nHEIGHT=1\n", kNone,
                 kDefault},
        ReadCase{"CommentsAreNotKeys", Setup::kFile, "[FORM]\n;WIDTH=5\n  #WIDTH=6\n", kNone,
                 kDefault},
        ReadCase{"HexAfter0x", Setup::kFile, "[FORM]\nWIDTH=0x2D0\n", "0x2D0", 720},
        ReadCase{"HexAfter0XLowerDigits", Setup::kFile, "[FORM]\nWIDTH=0X2d0\n", "0X2d0", 720},
        ReadCase{"HexAfterDollar", Setup::kFile, "[FORM]\nWIDTH=$2D0\n", "$2D0", 720},
        ReadCase{"HexLeadingZerosDoNotCount", Setup::kFile, "[FORM]\nWIDTH=0x000000002D0\n",
                 "0x000000002D0", 720},
        ReadCase{"HexIsA32BitPattern", Setup::kFile, "[FORM]\nWIDTH=0x80000000\n", "0x80000000",
                 INT32_MIN},
        ReadCase{"HexNineDigits", Setup::kFile, "[FORM]\nWIDTH=0x123456789\n", "0x123456789",
                 kDefault},
        ReadCase{"HexPrefixAlone", Setup::kFile, "[FORM]\nWIDTH=0x\n", "0x", kDefault},
        ReadCase{"HexWithSign", Setup::kFile, "[FORM]\nWIDTH=0x-1\n", "0x-1", kDefault},
        ReadCase{"HexBadDigit", Setup::kFile, "[FORM]\nWIDTH=0x2G0\n", "0x2G0", kDefault},
        ReadCase{"Negative", Setup::kFile, "[FORM]\nWIDTH=-5\n", "-5", -5},
        ReadCase{"NotANumber", Setup::kFile, "[FORM]\nWIDTH=abc\n", "abc", kDefault},
        ReadCase{"BlankInsideNumber", Setup::kFile, "[FORM]\nWIDTH=6 40\n", "6 40", kDefault},
        ReadCase{"EmptyValue", Setup::kFile, "[FORM]\nWIDTH=\n", "", kDefault},
        ReadCase{"LongValueCut", Setup::kFile, "[FORM]\nWIDTH=" + kSevens2048 + "\n",
                 kSevens2048.substr(0, 2047), kDefault},
        // The cut comes before the conversion: 2045 zeros then "720" reads as 72.
        ReadCase{"LongValueCutThenConverted", Setup::kFile, "[FORM]\nWIDTH=" + kZeros2045 + "720\n",
                 kZeros2045 + "72", 72},
        ReadCase{"LongValueNeverSplitsACharacter", Setup::kFile,
                 "[FORM]\nWIDTH=" + std::string(2046, 'a') + "\xC3\xA9" + "b\n",
                 std::string(2046, 'a'), kDefault},
        ReadCase{"BinaryJunkAround", Setup::kFile,
                 "\x00\x01\xFE\xFF\n[FO\x00RM]\nWIDTH=1\n[FORM]\n\x00=\x01\nWIDTH=640\n\xFF\x00"s,
                 "640", 640},
        ReadCase{"BinaryJunkOnly", Setup::kFile, "\x00\xFF[\x00\nWIDTH\x00=3\r\r\x7F"s, kNone,
                 kDefault},
        ReadCase{"MissingFile", Setup::kMissing, "", kNone, kDefault},
        ReadCase{"FolderInItsPlace", Setup::kFolder, "", kNone, kDefault},
        ReadCase{"FifoInItsPlace", Setup::kFifo, "", kNone, kDefault}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The rest of an overlong line has to be skipped up to its line break. If it were taken for
// further lines, or ended the reading, HEIGHT below it would not be found.
TEST(IniReadLongLine, TenMegabyteValueIsCutNotKept) {
    TempFolder folder;
    const std::string path = folder.file("tintora.ini");
    writeFile(path, "[FORM]\nWIDTH=" + std::string(10 * 1024 * 1024, '1') + "\nHEIGHT=486\n");
    const IniFile ini(path);
    EXPECT_EQ(ini.readString("FORM", "WIDTH", kNone), std::string(2047, '1'));
    EXPECT_EQ(ini.readInteger("FORM", "HEIGHT", kDefault), 486);
}

// Every read goes to the file: a change made behind the object's back is seen at once.
TEST(IniReadLongLine, ReadsTheFileAnewEachTime) {
    TempFolder folder;
    const std::string path = folder.file("tintora.ini");
    // The object is made while the file does not exist yet, so nothing it learned at construction
    // may stand in for a later read.
    const IniFile ini(path);
    EXPECT_EQ(ini.readInteger("FORM", "WIDTH", kDefault), kDefault);
    writeFile(path, "[FORM]\nWIDTH=640\n");
    EXPECT_EQ(ini.readInteger("FORM", "WIDTH", kDefault), 640);
}

// ---------------------------------------------------------------------------------------------
// Writing: the file after one write, every other byte as it was.

struct WriteCase {
    // `before` and `after` are whole files, so a change to a line ending, a blank line or a
    // neighbouring key fails the row. The section is always "FORM", which the test supplies.
    const char* name;
    std::string before;
    std::string key;
    std::string value;
    std::string after;
};

class IniWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWrite, ChangesOnlyItsOwnLine) {
    const WriteCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.file("tintora.ini");
    writeFile(path, c.before);
    IniFile ini(path);
    ini.writeString("FORM", c.key, c.value);
    // Compared byte for byte, before the read below, which checks that the writer changed the very
    // line the reader finds, also among duplicates.
    EXPECT_EQ(readFile(path), c.after);
    EXPECT_EQ(ini.readString("FORM", c.key, kNone), c.value);
}

// A changed line keeps its indentation, key spelling, blanks around "=" and line ending, but
// everything after them is the value, so "640 ; old" becomes "352" as a whole. A new key goes
// below the last line of the section that is not blank, and a comment counts as such a line. A new
// section is set off by one blank line: "# c" gets its missing line break and then a blank line,
// "[A]\n\n" already has one, and an empty file needs none. Added lines follow the file's line
// ending, while a changed last line without a line break stays without one.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWrite,
    ::testing::Values(
        WriteCase{
            "ChangesKeyInPlaceKeepingItsSpelling",
            "; top\r\n[OTHER]\r\nWIDTH=1\r\n\r\n[form]\r\n  width = 640 ; old\r\nHEIGHT=486\r\n",
            "WIDTH", "352",
            "; top\r\n[OTHER]\r\nWIDTH=1\r\n\r\n[form]\r\n  width = 352\r\nHEIGHT=486\r\n"},
        WriteCase{"ChangesUnterminatedLastLine", "[FORM]\nWIDTH=640", "WIDTH", "352",
                  "[FORM]\nWIDTH=352"},
        WriteCase{"ChangesOnlyFirstOfDuplicates", "[FORM]\nWIDTH=1\nWIDTH=2\n[FORM]\nWIDTH=3\n",
                  "WIDTH", "720", "[FORM]\nWIDTH=720\nWIDTH=2\n[FORM]\nWIDTH=3\n"},
        WriteCase{"AddsKeyAfterSectionsLastNonBlankLine",
                  "[FORM]\nWIDTH=1\n; note\n\n\n[OTHER]\nB=2\n", "HEIGHT", "486",
                  "[FORM]\nWIDTH=1\n; note\nHEIGHT=486\n\n\n[OTHER]\nB=2\n"},
        WriteCase{"AddsKeyUnderBareHeader", "[FORM]\r\n[OTHER]\r\n", "WIDTH", "720",
                  "[FORM]\r\nWIDTH=720\r\n[OTHER]\r\n"},
        WriteCase{"AddsKeyAfterUnterminatedLastLine", "[FORM]\nWIDTH=1", "HEIGHT", "486",
                  "[FORM]\nWIDTH=1\nHEIGHT=486\n"},
        // A last line ending in a lone "\r" reads as a CRLF line and is completed as one.
        WriteCase{"AddsKeyAfterFinalLoneCarriageReturn", "[FORM]\r\nWIDTH=1\r", "HEIGHT", "486",
                  "[FORM]\r\nWIDTH=1\r\nHEIGHT=486\r\n"},
        WriteCase{"AddsSectionAfterFinalLoneCarriageReturn", "[\r", "WIDTH", "720",
                  "[\r\n\r\n[FORM]\r\nWIDTH=720\r\n"},
        WriteCase{"ChangesKeyOnFinalLoneCarriageReturnLine", "[FORM]\nWIDTH=1\r", "WIDTH", "720",
                  "[FORM]\nWIDTH=720\r"},
        WriteCase{"CommentIsNotTheKey", "[FORM]\n;WIDTH=5\n", "WIDTH", "720",
                  "[FORM]\n;WIDTH=5\nWIDTH=720\n"},
        WriteCase{"AddsSectionAtEndInTheFilesLineEnding", "[OTHER]\r\nB=2\r\n", "WIDTH", "720",
                  "[OTHER]\r\nB=2\r\n\r\n[FORM]\r\nWIDTH=720\r\n"},
        WriteCase{"AddsSectionAfterUnterminatedLine", "# c", "WIDTH", "720",
                  "# c\n\n[FORM]\nWIDTH=720\n"},
        WriteCase{"AddsSectionAfterBlankLine", "[A]\n\n", "WIDTH", "720",
                  "[A]\n\n[FORM]\nWIDTH=720\n"},
        WriteCase{"EmptyFile", "", "WIDTH", "720", "[FORM]\nWIDTH=720\n"},
        WriteCase{"KeepsByteOrderMark", "\xEF\xBB\xBF[FORM]\nWIDTH=1\n", "WIDTH", "720",
                  "\xEF\xBB\xBF[FORM]\nWIDTH=720\n"},
        WriteCase{"KeepsBinaryJunk", "\x00\xFF\r\n[FORM]\nX\x00=\x01\r\nWIDTH=1\n\xFE"s, "WIDTH",
                  "720", "\x00\xFF\r\n[FORM]\nX\x00=\x01\r\nWIDTH=720\n\xFE"s}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// A new file gets the two keys exactly, with "\n" line endings and the usual umask-governed mode.
TEST(IniWriteFile, NewFileHoldsExactlyTheSection) {
    TempFolder folder;
    const std::string path = folder.file("tintora.ini");
    // The mask belongs to the whole process. It is fixed here to make the expected mode certain,
    // and put back before the first ASSERT, which could leave the test early. A file created with
    // 0666 under mask 022 gets 0644.
    const mode_t oldMask = ::umask(022);
    IniFile ini(path);
    ini.writeInteger("FORM", "WIDTH", 720);
    ini.writeInteger("FORM", "HEIGHT", 486);
    ::umask(oldMask);
    // The first write creates the file and the section; the second finds the section and adds its
    // key below WIDTH.
    EXPECT_EQ(readFile(path), "[FORM]\nWIDTH=720\nHEIGHT=486\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask 07777 also takes in the set-id and sticky bits, so none of those may be set either.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"tintora.ini"});
}

// With createFolder the missing folders are made, private to the user, when the file is first
// written (and not before); a folder that cannot be made gives the write error.
TEST(IniWriteFile, CreatesMissingFoldersOnWrite) {
    TempFolder folder;
    const std::string path = folder.file("cfg/tintora/tintora.ini");
    // The second argument allows folders to be made. Two levels are missing here, so the write has
    // to create both cfg and cfg/tintora.
    IniFile ini(path, true);
    EXPECT_EQ(ini.readInteger("FORM", "WIDTH", kDefault), kDefault);
    // The read above found no file and gave the default; it must not have made the folders on the
    // way.
    EXPECT_TRUE(folder.names().empty());
    ini.writeInteger("FORM", "WIDTH", 720);
    EXPECT_EQ(readFile(path), "[FORM]\nWIDTH=720\n");
    struct stat st {};
    ASSERT_EQ(::stat(folder.file("cfg/tintora").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // A plain file stands where a folder is needed. No folder can be made below it, whatever the
    // user's rights, so the refusal does not depend on who runs the test.
    writeFile(folder.file("plain"), "");
    const std::string blocked = folder.file("plain/tintora/tintora.ini");
    try {
        IniFile(blocked, true).writeInteger("FORM", "WIDTH", 1);
        ADD_FAILURE() << "the write was not refused";
    } catch (const Error& e) {
        // The text must carry the path of the settings file itself, not that of the folder that
        // could not be made.
        EXPECT_EQ(windowText(e), blocked + " に書き込めません");
    }
}

TEST(IniWriteFile, NegativeNumberIsDecimal) {
    TempFolder folder;
    IniFile ini(folder.file("tintora.ini"));
    // The magnitude 2147483648 does not fit into 32 signed bits, so a conversion that first
    // negated the number would overflow. Reading it back checks the same limit in the other
    // direction.
    ini.writeInteger("FORM", "WIDTH", INT32_MIN);
    EXPECT_EQ(readFile(ini.fileName()), "[FORM]\nWIDTH=-2147483648\n");
    EXPECT_EQ(ini.readInteger("FORM", "WIDTH", kDefault), INT32_MIN);
}

TEST(IniWriteFile, KeepsPermissionBitsAndLeavesNoTemporaryFile) {
    TempFolder folder;
    const std::string path = folder.file("tintora.ini");
    writeFile(path, "[FORM]\nWIDTH=1\n");
    // Set by chmod, which the umask does not affect. 0640 differs from the usual 0644, so a
    // replacement file with a default mode would be noticed.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    IniFile(path).writeInteger("FORM", "WIDTH", 2);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Anything the write creates beside the file must be gone again by the time it returns.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"tintora.ini"});
}

// A settings file reached through a symbolic link stays a link; the file it names is changed.
TEST(IniWriteFile, WritesThroughSymbolicLink) {
    TempFolder folder;
    const std::string real = folder.file("real.ini");
    const std::string link = folder.file("tintora.ini");
    writeFile(real, "[FORM]\nWIDTH=1\n");
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    // Renaming a new file onto this path would replace the link and leave real.ini with its old
    // content, so the write has to work on the link's target.
    IniFile(link).writeInteger("FORM", "WIDTH", 2);
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and report the regular file behind it.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readFile(real), "[FORM]\nWIDTH=2\n");
}

TEST(IniWriteFile, LineBreakInAValueIsRefusedBeforeTouchingTheFile) {
    TempFolder folder;
    const std::string path = folder.file("tintora.ini");
    writeFile(path, "[FORM]\nWIDTH=1\n");
    IniFile ini(path);
    // Written as it is, this value would end the WIDTH line and open a section [X], so that one
    // value could add lines of its own. The exception has to come before any writing, as the
    // unchanged file shows.
    EXPECT_THROW(ini.writeString("FORM", "WIDTH", "2\n[X]"), std::invalid_argument);
    EXPECT_EQ(readFile(path), "[FORM]\nWIDTH=1\n");
}

// ---------------------------------------------------------------------------------------------
// Refused writes: the error names the full path, the old file is whole, nothing is left behind.
// Read-only follows the permission bits, so these hold when the tests run as root too.

enum class Refusal { kReadOnlyFile, kReadOnlyFolder, kFolderInItsPlace, kMissingFolder };

class IniRefusedWrite : public ::testing::TestWithParam<Refusal> {};

TEST_P(IniRefusedWrite, ReportsFullPathAndKeepsOldFile) {
    TempFolder folder;
    // Not const, because the missing-folder case points it elsewhere.
    std::string path = folder.file("tintora.ini");
    const std::string old = "; mine\r\n[FORM]\r\nWIDTH=640\r\n";
    switch (GetParam()) {
        case Refusal::kReadOnlyFile:
            writeFile(path, old);
            // The folder stays writable, so replacing the file by a rename would succeed in spite
            // of its mode. The write has to look at the file's own permission bits to refuse.
            ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
            break;
        case Refusal::kReadOnlyFolder:
            writeFile(path, old);
            // The file itself is writable here, but no other file can be put beside it without
            // write permission on the folder.
            ASSERT_EQ(::chmod(folder.dir().c_str(), 0555), 0);
            break;
        case Refusal::kFolderInItsPlace:
            ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
            break;
        case Refusal::kMissingFolder:
            // The IniFile below is made without the argument that allows folders to be created, so
            // "gone" must stay missing.
            path = folder.file("gone/tintora.ini");
            break;
    }
    // Listed after the setup, so the comparison at the end covers exactly what the refused write
    // did: a leftover temporary file or a newly made folder would show.
    const auto namesBefore = folder.names();
    IniFile ini(path);
    try {
        ini.writeInteger("FORM", "WIDTH", 352);
        ADD_FAILURE() << "the write was not refused";
    } catch (const Error& e) {
        EXPECT_EQ(windowText(e), path + " に書き込めません");
    }
    // The other two cases have no old file to read: one has a folder at the path, the other
    // nothing.
    if (GetParam() == Refusal::kReadOnlyFile || GetParam() == Refusal::kReadOnlyFolder) {
        EXPECT_EQ(readFile(path), old);
    }
    EXPECT_EQ(folder.names(), namesBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniRefusedWrite,
                         ::testing::Values(Refusal::kReadOnlyFile, Refusal::kReadOnlyFolder,
                                           Refusal::kFolderInItsPlace, Refusal::kMissingFolder),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             // A new enumerator needs its own name here. Two that fell through to
                             // "Unknown" would give two tests the same name, which GoogleTest does
                             // not accept.
                             switch (info.param) {
                                 case Refusal::kReadOnlyFile:
                                     return "ReadOnlyFile";
                                 case Refusal::kReadOnlyFolder:
                                     return "ReadOnlyFolder";
                                 case Refusal::kFolderInItsPlace:
                                     return "FolderInItsPlace";
                                 case Refusal::kMissingFolder:
                                     return "MissingFolder";
                             }
                             return "Unknown";
                         });

// A full disk, stood in for by a file size limit in a child process: the write fails part way,
// the old file survives whole and the temporary file is removed.
TEST(IniFullDisk, OldFileSurvivesWhole) {
    TempFolder folder;
    const std::string path = folder.file("tintora.ini");
    const std::string old = "[FORM]\nWIDTH=640\nHEIGHT=486\n";
    writeFile(path, old);

    // The size limit applies to a whole process, and an unprivileged process cannot raise a
    // lowered hard limit again. Setting it in a child leaves the other tests unaffected.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must leave through _exit: returning from here would let it run the remaining tests
    // a second time, and a normal exit would run the parent's exit handlers in the child.
    if (child == 0) {
        // Going over the file size limit raises this signal, which ends the process by default.
        // With it ignored, the write call fails with an error that the code can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        int status = 3;
        try {
            // 64 KiB against a limit of 4096 bytes: the new content cannot fit, while the old
            // file, written before the fork, is far below the limit.
            IniFile(path).writeString("FORM", "WIDTH", std::string(64 * 1024, '9'));
            // Reached only if the write did not throw, so the parent reports it as not refused.
            status = 1;
        } catch (const Error& e) {
            // The child passes its verdict on as its exit status, with 0 for a refusal with the
            // right text.
            status = windowText(e) == path + " に書き込めません" ? 0 : 2;
        }
        ::_exit(status);
    }
    int status = 0;
    // Waiting comes before the checks on the folder, so the child has finished with the file when
    // it is read.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit status to read, and fails here instead.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not refused, 2: wrong error text";
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"tintora.ini"});
}

}  // namespace
}  // namespace tintora
