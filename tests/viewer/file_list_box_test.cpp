// Tests of the hidden folder list: which files it offers, in which order, and when it re-reads.
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/error.h"
#include "viewer/file_list_box.h"
#include "viewer/texts/window_texts.h"

using tintora::Error;
using tintora::FileListBox;
using Names = std::vector<std::string>;

namespace {

// Joins folder and name with one slash. The name is used as given, so it may hold a folder part,
// as "sub/f.dt" does further down.
std::string pathIn(const QTemporaryDir& dir, const std::string& name) {
    return dir.path().toStdString() + "/" + name;
}

// The stream is a temporary that closes at the end of the statement, so the file is complete on
// disk before the next listing. The parent folder must exist already, since nothing here creates
// it.
void touch(const std::string& path) {
    std::ofstream(path, std::ios::binary) << "x";
}

// Turns a thrown Error into the text its window would show. When nothing is thrown the result is
// empty, so comparing it with a message also proves that the action failed. Exceptions of other
// types pass through to the test runner.
QString errorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return QString::fromStdString(tintora::windowText(e));
    }
    return {};
}

}  // namespace

class FileListBoxTest : public QObject {
    Q_OBJECT

  private slots:
    void offersFrameFilesInCaseInsensitiveOrder() {
        QTemporaryDir dir;
        // Eight of these fifteen names qualify. The others fail on a foreign suffix, a suffix that
        // is not at the end, a leading dot, or a bare "dt", "yuv" or "y4m" with no dot before it.
        for (const char* name :
             {"c.YUV", "d.txt", "a.yuv", "B.dt", "x.DT", "A.yuv", "e.yuv.bak", ".hidden.yuv",
              "映像.yuv", "dt", "yuv", "v.y4m", "W.Y4M", "y4m", "z.y4m.part"}) {
            touch(pathIn(dir, name));
        }
        // A folder with a fitting suffix must stay out, so the name alone does not decide.
        std::filesystem::create_directory(pathIn(dir, "folder.dt"));
        // Links are judged by what they lead to: the link to a file is listed under its own name,
        // while the dangling link and the link to a folder are not.
        std::filesystem::create_symlink(pathIn(dir, "a.yuv"), pathIn(dir, "link.yuv"));
        std::filesystem::create_symlink(pathIn(dir, "missing.yuv"), pathIn(dir, "dangling.dt"));
        std::filesystem::create_directory_symlink(pathIn(dir, "folder.dt"), pathIn(dir, "dir.yuv"));
        // A pipe is neither a file nor a folder. The result is checked because a pipe that was
        // never made would be missing from the list for the wrong reason.
        QCOMPARE(mkfifo(pathIn(dir, "pipe.yuv").c_str(), 0600), 0);

        FileListBox list;
        list.setDirectory(dir.path().toStdString() + "/");
        // Names that differ only in case come in byte order; UTF-8 names sort after ASCII ones.
        const Names expected{"A.yuv", "a.yuv", "B.dt", "c.YUV",   "link.yuv",
                             "v.y4m", "W.Y4M", "x.DT", "映像.yuv"};
        QCOMPARE(list.items(), expected);
        // Eight plain files and link.yuv.
        QCOMPARE(list.count(), 9);
        // The slash passed to setDirectory is gone from the folder reported back.
        QCOMPARE(list.directory(), dir.path().toStdString());
    }

    void findsNamesExactly() {
        QTemporaryDir dir;
        touch(pathIn(dir, "B.dt"));
        touch(pathIn(dir, "c.yuv"));
        FileListBox list;
        list.setDirectory(dir.path().toStdString() + "/");
        QCOMPARE(list.indexOf("B.dt"), 0);
        QCOMPARE(list.indexOf("c.yuv"), 1);
        QCOMPARE(list.indexOf("b.dt"), -1);
        QCOMPARE(list.indexOf("C.YUV"), -1);
        // An empty name is simply absent; it does not match the first entry.
        QCOMPARE(list.indexOf(""), -1);
    }

    // The sorted list is A.yuv, a.yuv, B.dt, c.YUV, 映像.yuv, at positions 0 to 4. The absent names
    // are chosen to fall before, between and after these entries.
    void findsEachNameAmongNamesEqualIgnoringCase_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("position");  // -1: not in the list
        QTest::newRow("upper case of a pair") << "A.yuv" << 0;
        QTest::newRow("lower case of a pair") << "a.yuv" << 1;
        QTest::newRow("after the pair") << "B.dt" << 2;
        QTest::newRow("last") << "映像.yuv" << 4;
        // Ignoring case this equals both entries of the pair, and in byte order it lies between
        // them, so a search that settles for equality without case would wrongly report 0 or 1.
        QTest::newRow("absent, between the pair") << "a.YUV" << -1;
        QTest::newRow("absent, between two entries") << "b.yuv" << -1;
        QTest::newRow("absent, before the first") << "0.yuv" << -1;
        QTest::newRow("absent, after the last") << "龍.yuv" << -1;
    }

    void findsEachNameAmongNamesEqualIgnoringCase() {
        QFETCH(QString, name);
        QFETCH(int, position);
        QTemporaryDir dir;
        // Created out of order, so the expected positions can come from sorting alone.
        for (const char* file : {"c.YUV", "a.yuv", "映像.yuv", "B.dt", "A.yuv"}) {
            touch(pathIn(dir, file));
        }
        FileListBox list;
        list.setDirectory(dir.path().toStdString() + "/");
        QCOMPARE(list.indexOf(name.toStdString()), position);
    }

    void entryOutsideTheListIsAListError_data() {
        QTest::addColumn<int>("position");
        // This is also what indexOf returns for an absent name, so passing that result on
        // unchecked ends in the error too.
        QTest::newRow("minus one") << -1;
        QTest::newRow("minus two") << -2;
        QTest::newRow("count") << 2;
    }

    void entryOutsideTheListIsAListError() {
        QFETCH(int, position);
        QTemporaryDir dir;
        touch(pathIn(dir, "a.dt"));
        touch(pathIn(dir, "b.dt"));
        FileListBox list;
        list.setDirectory(dir.path().toStdString() + "/");
        // With two entries, 1 is the last valid position, which makes 2, the count, the first one
        // refused.
        QCOMPARE(list.entry(1), std::string("b.dt"));
        QCOMPARE(errorText([&] { list.entry(position); }),
                 QString("リストのインデックスが範囲を超えています (%1)").arg(position));
    }

    void keepsTheListUntilAnotherFolderIsRead() {
        QTemporaryDir dir;
        QTemporaryDir other;
        touch(pathIn(dir, "a.yuv"));
        touch(pathIn(other, "z.yuv"));
        const std::string folder = dir.path().toStdString();
        FileListBox list;
        list.setDirectory(folder + "/");

        // One file is added and one removed, so a re-read would turn the list from a.yuv into
        // b.yuv and could not go unnoticed.
        touch(pathIn(dir, "b.yuv"));
        std::filesystem::remove(pathIn(dir, "a.yuv"));
        // The same folder, however it is written, and an empty text keep the stale list.
        for (const std::string& text : {folder + "/", folder + "//", folder, std::string()}) {
            list.setDirectory(text);
            QCOMPARE(list.items(), Names{"a.yuv"});
        }

        list.setDirectory(other.path().toStdString() + "/");
        QCOMPARE(list.items(), Names{"z.yuv"});
        // Just the latest folder is remembered: coming back to the first one reads it again and
        // picks up both changes.
        list.setDirectory(folder + "/");
        QCOMPARE(list.items(), Names{"b.yuv"});
    }

    void resolvesARelativeFolderWithoutChangingTheCurrentDirectory() {
        QTemporaryDir dir;
        std::filesystem::create_directory(pathIn(dir, "sub"));
        touch(pathIn(dir, "sub/f.dt"));
        // The current directory belongs to the whole process. It is put back before the checks,
        // because a failed QCOMPARE leaves the function at once and later tests would then start
        // in a removed folder.
        const auto saved = std::filesystem::current_path();
        std::filesystem::current_path(dir.path().toStdString());

        FileListBox list;
        list.setDirectory("sub/");
        const auto after = std::filesystem::current_path();
        std::filesystem::current_path(saved);
        QCOMPARE(list.items(), Names{"f.dt"});
        // The folder is kept in absolute form, so it still names the same place after the current
        // directory changes.
        QCOMPARE(list.directory(), pathIn(dir, "sub"));
        QCOMPARE(after.string(), dir.path().toStdString());
    }

    void startsAtTheCurrentDirectoryAndReadsItOnlyWhenAskedFor() {
        QTemporaryDir dir;
        QTemporaryDir other;
        touch(pathIn(dir, "here.yuv"));
        touch(pathIn(other, "there.yuv"));
        const auto saved = std::filesystem::current_path();
        std::filesystem::current_path(dir.path().toStdString());
        // The starting folder is fixed at construction: the current directory moves away before
        // the empty text asks for a reading, and here.yuv is still found.
        FileListBox fromCurrent;
        std::filesystem::current_path(saved);
        fromCurrent.setDirectory("");
        QCOMPARE(fromCurrent.items(), Names{"here.yuv"});

        // A removed starting folder only matters when it is the folder asked for.
        const std::string gone = pathIn(dir, "gone");
        // This folder was never created, yet construction succeeds, as nothing is read until
        // setDirectory.
        FileListBox elsewhere(gone);
        elsewhere.setDirectory(other.path().toStdString() + "/");
        QCOMPARE(elsewhere.items(), Names{"there.yuv"});

        FileListBox stayingPut(gone);
        QCOMPARE(errorText([&] { stayingPut.setDirectory(""); }),
                 QString::fromStdString("フォルダ " + gone + " を読み込めません"));
    }

    void aFolderThatCannotBeReadLeavesTheListAsItWas_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing folder") << "missing";
        QTest::newRow("a file, not a folder") << "file.yuv";
    }

    void aFolderThatCannotBeReadLeavesTheListAsItWas() {
        QFETCH(QString, name);
        QTemporaryDir dir;
        touch(pathIn(dir, "file.yuv"));
        FileListBox list;
        list.setDirectory(dir.path().toStdString() + "/");
        const std::string bad = pathIn(dir, name.toStdString());
        // The message names the folder without the slash that was passed in.
        QCOMPARE(errorText([&] { list.setDirectory(bad + "/"); }),
                 QString::fromStdString("フォルダ " + bad + " を読み込めません"));
        // Folder and entries must both survive the failure; changing one alone would pair a list
        // with the wrong folder.
        QCOMPARE(list.directory(), dir.path().toStdString());
        QCOMPARE(list.items(), Names{"file.yuv"});
    }
};

// Needs no display, since the list is used without widgets. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(FileListBoxTest)
#include "file_list_box_test.moc"
