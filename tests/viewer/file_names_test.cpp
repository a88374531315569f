// Tests of file names: the suffix taken in characters, and the open dialog's settings and memory.
#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "viewer/file_names.h"
#include "viewer/ui_services.h"

using tintora::RightChars;

namespace {

// What the open dialog showed when it came up.
struct DialogSeen {
    // Filled in by runDialog while the dialog is up, because the dialog can no longer be asked
    // once RunOpenDialog has returned.
    QStringList filters;
    QString filter;
    QString folder;
    QStringList files;
    bool anyFile = false;
    bool opens = false;
};

// Runs the dialog; once it is up, notes what it shows and lets answer close it.
std::optional<std::string> runDialog(tintora::OpenDialog& dialog, const std::string& start,
                                     DialogSeen& seen,
                                     const std::function<void(QFileDialog&)>& answer) {
    // RunOpenDialog blocks until the dialog closes, so the answer has to come from a timer that is
    // already running and fires inside the dialog's own event loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Null until a file dialog is the active modal widget; the next tick, 10 ms later, looks
        // again.
        auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (shown == nullptr) {
            return;
        }
        // Stopped before answering, so the dialog is noted and answered once.
        poll.stop();
        seen.filters = shown->nameFilters();
        seen.filter = shown->selectedNameFilter();
        seen.folder = shown->directory().absolutePath();
        seen.files = shown->selectedFiles();
        seen.anyFile = shown->fileMode() == QFileDialog::AnyFile;
        seen.opens = shown->acceptMode() == QFileDialog::AcceptOpen;
        // The answer has to close the dialog: with the timer stopped, nothing else here would let
        // RunOpenDialog return.
        answer(*shown);
    });
    poll.start(10);
    return tintora::RunOpenDialog(dialog, start);
}

}  // namespace

class FileNamesTest : public QObject {
    Q_OBJECT

  private slots:
    void rightChars_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QChar>("mode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("upper") << "clip.yuv" << 3 << QChar('U') << "YUV";
        QTest::newRow("lower u") << "Clip.Yuv" << 3 << QChar('u') << "YUV";
        QTest::newRow("any other letter is upper") << "a.dt" << 3 << QChar('x') << ".DT";
        QTest::newRow("L lowers") << "CLIP.YUV" << 3 << QChar('L') << "yuv";
        QTest::newRow("l lowers") << "CLIP.YUV" << 4 << QChar('l') << ".yuv";
        // A count larger than the text takes all of it.
        QTest::newRow("short text whole") << "ab" << 3 << QChar('U') << "AB";
        QTest::newRow("empty") << "" << 3 << QChar('U') << "";
        QTest::newRow("none taken") << "abc" << 0 << QChar('U') << "";
        // The result is three characters but seven bytes in UTF-8; counting bytes would leave 像
        // alone.
        QTest::newRow("Japanese characters are one each") << "x.映像" << 3 << QChar('U') << ".映像";
        // This letter takes four bytes in UTF-8 and two units in a QString, so counting either
        // would cut it in half. It has no other case and comes back unchanged.
        QTest::newRow("four-byte character") << "a𝒳b.c" << 4 << QChar('U') << "𝒳B.C";
        QTest::newRow("Japanese short text") << "画像" << 3 << QChar('U') << "画像";
        QTest::newRow("non-ASCII letters change case") << "photo.ÄÖ" << 2 << QChar('L') << "äö";
    }

    void rightChars() {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QChar, mode);
        QFETCH(QString, expected);
        const std::string result =
            RightChars(text.toStdString(), count, static_cast<char>(mode.toLatin1()));
        QCOMPARE(QString::fromStdString(result), expected);
    }

    void openDialogOffersFiltersAndRemembersTheChoice() {
        QTemporaryDir dir;
        QTemporaryDir other;
        // Links in the temporary folder's path are resolved first, so the comparisons do not
        // depend on how that path is written.
        const QString folder = QFileInfo(dir.path()).canonicalFilePath();
        const QString otherFolder = QFileInfo(other.path()).canonicalFilePath();
        std::ofstream((folder + "/a.dt").toStdString()) << "x";
        const auto savedCurrent = std::filesystem::current_path();
        const QStringList filters = {"YUVフォーマット(*.dt)", "YUVフォーマット(*.yuv)",
                                     "YUV4MPEG2フォーマット(*.y4m)"};
        // One object serves both runs, so the second can show what the first left behind.
        tintora::QtOpenDialog dialog;

        // First use: the first filter, the start file's folder; a name that does not exist is
        // taken as typed, and the current directory stays where it was.
        DialogSeen first;
        const auto chosen =
            runDialog(dialog, (folder + "/a.dt").toStdString(), first, [&](QFileDialog& shown) {
                // The second filter is picked to differ from the default, so that remembering it
                // shows in the next run. The name typed below fits none of the filters.
                shown.selectNameFilter(filters[1]);
                shown.selectFile("new.raw");
                // accept is protected in QFileDialog but public in QDialog; the call is virtual,
                // so the file dialog's own version still runs.
                static_cast<QDialog&>(shown).accept();
            });
        const auto currentAfterChoice = std::filesystem::current_path().string();
        QCOMPARE(first.filters, filters);
        QCOMPARE(first.filter, filters[0]);
        QCOMPARE(first.folder, folder);
        QVERIFY(first.anyFile);
        QVERIFY(first.opens);
        QCOMPARE(chosen, std::optional<std::string>((folder + "/new.raw").toStdString()));
        QCOMPARE(currentAfterChoice, savedCurrent.string());

        // Next use from another folder: the filter and the name chosen last are offered again.
        DialogSeen second;
        // The start file supplies the folder only: its name, b.yuv, gives way to the remembered
        // one.
        const auto cancelled = runDialog(dialog, (otherFolder + "/b.yuv").toStdString(), second,
                                         [](QFileDialog& shown) { shown.reject(); });
        const auto currentAfterCancel = std::filesystem::current_path().string();
        // Put back before the checks, since a failed one returns immediately.
        std::filesystem::current_path(savedCurrent);
        QCOMPARE(second.filter, filters[1]);
        QCOMPARE(second.folder, otherFolder);
        // The remembered name is joined to the new folder, although no such file exists there.
        QCOMPARE(second.files, QStringList{otherFolder + "/new.raw"});
        QCOMPARE(cancelled, std::nullopt);
        QCOMPARE(currentAfterCancel, savedCurrent.string());
    }
};

// Creates a QApplication, which the dialog needs as a widget.
QTEST_MAIN(FileNamesTest)
#include "file_names_test.moc"
