// Tests of choosing the file on show: open dialog, command line, drops and Space/Backspace
// stepping.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "recorders.h"
#include "viewer/application.h"
#include "viewer/unit1.h"

using tintora::TForm1;
using tintora::testing::EventLog;
using tintora::testing::Recorders;
using tintora::testing::RecordingMessages;

namespace {

// Log entries carry a prefix for their kind: "message:" for these, "error:" for reported errors,
// and a bare "beep" for the sound.
constexpr const char* kOpenFailed =
    "message:ファイルを開くことが出来ませんでした\nもしくはその名前のファイルは存在しません";
constexpr const char* kForwardEnd = "message:順方向最後です";
constexpr const char* kBackwardEnd = "message:逆方向最後です";
// Two nested folders of 120 characters make a path beyond 254 characters, while each single name
// stays within the 255 bytes that common file systems allow.
const QString kLongFolder = QString("n").repeated(120);

// Also notes which file was current when each message was shown.
class WatchingMessages : public RecordingMessages {
  public:
    using RecordingMessages::RecordingMessages;
    // The current file is noted before the message is passed on. With no window in existence, an
    // empty name is noted instead.
    void showMessage(const std::string& text) override {
        currentFileAtMessage.push_back(tintora::Form1 ? tintora::Form1->CurrentFile : "");
        RecordingMessages::showMessage(text);
    }
    std::vector<std::string> currentFileAtMessage;
};

// A frame, 2 x 1 unless told, whose pixels are all the grey (grey, grey, grey): no colour
// difference.
void writeFrame(const std::string& path, int grey, int width = 2) {
    const auto y = static_cast<char>(grey);
    std::ofstream file(path, std::ios::binary);
    // Two pixels share four bytes, so the width has to be even: a width of 2 gives 4 bytes and a
    // width of 200 gives 400.
    for (int x = 0; x < width; x += 2) {
        file << '\x80' << y << '\x80' << y;
    }
}

// The caller owns the result. Strings are parsed as full links, so local files need the file:
// scheme; an empty list gives data without links.
QMimeData* urlData(const QStringList& urls) {
    auto* data = new QMimeData;
    QList<QUrl> list;
    for (const QString& url : urls) {
        list.append(QUrl(url));
    }
    data->setUrls(list);
    return data;
}

// Two grey 2 x 1 frames: Y first, then Y second.
void writeTwoFrames(const std::string& path, int first, int second) {
    // Writes eight bytes, which at the 2 x 1 size from the settings file are two frames of four
    // bytes each.
    const auto a = static_cast<char>(first);
    const auto b = static_cast<char>(second);
    std::ofstream(path, std::ios::binary)
        << '\x80' << a << '\x80' << a << '\x80' << b << '\x80' << b;
}

// Types `file` into the next Qt file dialog to open and confirms it, as the user would; a dialog
// that does not take it is cancelled (bounded: gives up after ten seconds without a dialog).
void chooseInNextDialog(const QString& file) {
    // On the heap because the dialog opens after this function has returned; the timer deletes
    // itself once it has acted or given up.
    auto* poll = new QTimer;
    QElapsedTimer elapsed;
    // Must start before the connection below, because the lambda takes a copy and the copy keeps
    // the start time.
    elapsed.start();
    QObject::connect(poll, &QTimer::timeout, [poll, elapsed, file] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr && !elapsed.hasExpired(10000)) {
            return;
        }
        // Stopped before the dialog is touched, so the callback does its work once.
        poll->stop();
        poll->deleteLater();
        if (dialog == nullptr) {
            return;
        }
        // This is the object name of the name field in Qt's own file dialog. If it is not found,
        // the dialog is still closed below.
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            edit->setText(file);
        }
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, reached as a slot
        // Still visible means the name was not taken. Rejecting lets the blocked caller return, so
        // the test fails on a comparison instead of hanging.
        if (dialog->isVisible()) {
            dialog->reject();
        }
    });
    poll->start(10);
}

// Runs what a drop left to do once it finished: the opening of the dropped file.
void finishDrop() {
    // Queued calls are posted as MetaCall events. The null receiver delivers those of all objects,
    // and other kinds of event stay in the queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

}  // namespace

class FileSelectionTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs init and cleanup around each test function and around each row of a data-driven
    // one, so no row sees another's files, log or window.
    void init();
    void cleanup();

    void stepsThroughTheFolderAndWraps();
    void singleFrameFolderReloadsItself();
    void relativeNamesKeepResolving_data();
    void relativeNamesKeepResolving();
    void dialogsKeepTheCurrentDirectory_data();
    void dialogsKeepTheCurrentDirectory();
    void refusedNameStillCurrent();
    void emptyListGivesTheListError_data();
    void emptyListGivesTheListError();
    void fileRemovedAfterListingTurnsSteppingOff();
    void folderRemovedBeforeStepping();
    void listStaysUntilAnotherFolderIsRead();
    void sizeFieldTakesSpaceAndBackspace();
    void commandLineName_data();
    void commandLineName();
    void onlyTheFirstArgumentCounts_data();
    void onlyTheFirstArgumentCounts();
    void dropOpensFirstLocalFile_data();
    void dropOpensFirstLocalFile();
    void dropOnSizeFieldOpensTheFile();
    void dialogOpensAnyName();
    void cancelledDialogKeepsPictureAndStopsStepping();

  private:
    // The reference stays valid until cleanup or another call of makeForm, as form_ owns the
    // window.
    TForm1& makeForm(std::vector<std::string> arguments = {});
    // Shows the window made by makeForm and waits until it is active (or only exposed); false
    // when it never gets there.
    enum class Wait { kActive, kExposed };
    // The outcome is returned because QVERIFY leaves just the function it stands in; inside this
    // helper it could not stop the test.
    [[nodiscard]] bool showForm(Wait wait = Wait::kActive);
    // Makes and shows the window, then opens file through the open dialog; false when the window
    // never became active.
    [[nodiscard]] bool showAndOpen(const std::string& file);
    // Usable once init has made the folder. The name may contain folder parts, but those folders
    // must be created before a file is written there.
    std::string path(const std::string& name) const {
        return dir_->filePath(QString::fromStdString(name)).toStdString();
    }
    // Writes each named frame (2 x 1 unless told) in the test's folder.
    void writeFrames(const std::vector<std::pair<std::string, int>>& greys, int width = 2) {
        for (const auto& [name, grey] : greys) {
            writeFrame(path(name), grey, width);
        }
    }
    // Opens file through the open dialog, as the user would with Ctrl+O.
    void openWithDialog(const std::string& file);
    // The key goes to the native window, as it would from the window system, so the form's own
    // focus handling decides whether it steps or lands in a field.
    void press(Qt::Key key) { QTest::keyClick(form_->windowHandle(), key); }
    // One channel of one pixel is enough, because the test frames are a single grey. A picture
    // must be loaded.
    int shownGrey() const { return qRed(form_->Image1->picture().pixel(0, 0)); }
    QString caption() const { return form_->windowHandle()->title(); }
    // The file on show: current file, caption, loaded flag and picture agree.
    void checkShown(const std::string& file, int grey) { checkState(file, file, true, grey); }
    // The current file, the file the caption names, the loaded flag and the picture's grey.
    void checkState(const std::string& current, const std::string& captioned, bool loaded,
                    int grey);

    // The rest of the fixture works on files in this folder, so it is made before them and removed
    // last.
    std::unique_ptr<QTemporaryDir> dir_;
    // Holds the log that beeps, messages and errors share, which is what lets a test compare their
    // order.
    std::unique_ptr<Recorders> recorders_;
    // Writes into the log of recorders_, so it has to be destroyed before it.
    std::unique_ptr<WatchingMessages> messages_;
    // Uses the recorders during its whole life, which is why cleanup destroys it first.
    std::unique_ptr<TForm1> form_;
    std::filesystem::path savedCurrent_;
};

void FileSelectionTest::init() {
    savedCurrent_ = std::filesystem::current_path();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    recorders_ = std::make_unique<Recorders>();
    // Given the shared log instead of one of its own, so a beep and the message after it appear as
    // neighbouring entries.
    messages_ = std::make_unique<WatchingMessages>(recorders_->log);
    // The cast holds because main creates a TintoraApplication. Window and application report to
    // the same recorder, so a test sees everything in one log.
    static_cast<tintora::TintoraApplication*>(qApp)->setMessages(messages_.get());
    // The 2 x 1 size matches what writeFrame writes by default. The file must exist before
    // makeForm, which hands its path to the window.
    std::ofstream(path("tintora.ini")) << "[FORM]\nWIDTH=2\nHEIGHT=1\n";
}

void FileSelectionTest::cleanup() {
    // Teardown runs from user to used: the window goes before its services, and the application
    // lets go of the recorder before that is destroyed.
    form_.reset();
    static_cast<tintora::TintoraApplication*>(qApp)->setMessages(nullptr);
    messages_.reset();
    recorders_.reset();
    // Restored before the temporary folder is removed, so the process is not left standing in a
    // folder that is gone.
    std::filesystem::current_path(savedCurrent_);
    dir_.reset();
}

TForm1& FileSelectionTest::makeForm(std::vector<std::string> arguments) {
    form_ = std::make_unique<TForm1>(
        tintora::UiServices{*messages_, recorders_->beeper, recorders_->openDialog,
                            recorders_->saveDialog},
        path("tintora.ini"), std::move(arguments));
    return *form_;
}

bool FileSelectionTest::showForm(Wait wait) {
    form_->show();
    return wait == Wait::kActive ? QTest::qWaitForWindowActive(form_.get())
                                 : QTest::qWaitForWindowExposed(form_.get());
}

// A true result says just that the window became active. Whether the file really opened is for the
// caller to check.
bool FileSelectionTest::showAndOpen(const std::string& file) {
    makeForm();
    if (!showForm()) {
        return false;
    }
    openWithDialog(file);
    return true;
}

void FileSelectionTest::openWithDialog(const std::string& file) {
    // Queued before the trigger, because the action runs at once and the scripted dialog takes its
    // answer during that call. With no answer waiting, it acts as cancelled.
    recorders_->openDialog.answers.push_back(file);
    form_->Open1->trigger();
}

void FileSelectionTest::checkState(const std::string& current, const std::string& captioned,
                                   bool loaded, int grey) {
    // The four are compared separately because they can disagree: after a refused name the current
    // file has moved on, while caption and picture still belong to the file before it.
    QCOMPARE(form_->CurrentFile, current);
    QCOMPARE(caption(), QString::fromStdString(captioned));
    QCOMPARE(form_->FrameLoaded, loaded);
    QCOMPARE(shownGrey(), grey);
}

void FileSelectionTest::stepsThroughTheFolderAndWraps() {
    // The list becomes a.yuv, B.dt, c.YUV at positions 0 to 2. d.txt is not offered, so a step
    // that reached it would show grey 40.
    writeFrames({{"a.yuv", 10}, {"B.dt", 20}, {"c.YUV", 30}, {"d.txt", 40}});
    QVERIFY(showAndOpen(path("B.dt")));
    checkShown(path("B.dt"), 20);

    struct Step {
        Qt::Key key;
        const char* shows;
        int grey;
        EventLog log;  // what the step beeps and says
    };
    // Starting at position 1, the keys lead to 2, 0, 2, 1, 2 and 1. The second step runs off the
    // end and the third off the beginning, and those two alone beep and speak.
    const std::vector<Step> steps = {
        {Qt::Key_Space, "c.YUV", 30, {}},
        {Qt::Key_Space, "a.yuv", 10, {"beep", kForwardEnd}},
        {Qt::Key_Backspace, "c.YUV", 30, {"beep", kBackwardEnd}},
        {Qt::Key_Backspace, "B.dt", 20, {}},
        {Qt::Key_Space, "c.YUV", 30, {}},
        {Qt::Key_Backspace, "B.dt", 20, {}},
    };
    for (const Step& step : steps) {
        // Copied, because the key press changes CurrentFile.
        const std::string before = form_->CurrentFile;
        // Both records are emptied before each step, so the comparison below also proves that a
        // quiet step said nothing.
        recorders_->log.clear();
        messages_->currentFileAtMessage.clear();
        press(step.key);
        QCOMPARE(recorders_->log, step.log);
        checkShown(path(step.shows), step.grey);
        // The end message comes before the other end is loaded.
        if (!step.log.empty()) {
            QCOMPARE(messages_->currentFileAtMessage, std::vector<std::string>{before});
        }
    }
}

void FileSelectionTest::singleFrameFolderReloadsItself() {
    // The text file does not count, which leaves one entry that is first and last at once. Either
    // key therefore reports an end and wraps to the same file.
    writeFrames({{"only.dt", 10}, {"notes.txt", 90}});
    QVERIFY(showAndOpen(path("only.dt")));

    // The file changes on disk, so a reload shows in the picture.
    writeFrame(path("only.dt"), 50);
    press(Qt::Key_Space);
    QCOMPARE(recorders_->log, (EventLog{"beep", kForwardEnd}));
    checkShown(path("only.dt"), 50);

    writeFrame(path("only.dt"), 60);
    press(Qt::Key_Backspace);
    // The log was not cleared in between, so it holds the messages of both steps.
    QCOMPARE(recorders_->log, (EventLog{"beep", kForwardEnd, "beep", kBackwardEnd}));
    checkShown(path("only.dt"), 60);
}

void FileSelectionTest::relativeNamesKeepResolving_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("no folder part") << "";
    QTest::newRow("relative folder") << "sub/";
}

void FileSelectionTest::relativeNamesKeepResolving() {
    QFETCH(QString, folder);
    const std::string prefix = folder.toStdString();
    std::filesystem::create_directories(path("sub"));
    writeFrames({{prefix + "a.yuv", 10}, {prefix + "b.yuv", 20}});
    // The files are written by absolute path, but the window gets relative names, which resolve
    // only while this is the current directory.
    std::filesystem::current_path(dir_->path().toStdString());
    // FormShow is called directly and opens the argument before the window is on screen.
    makeForm({prefix + "a.yuv"}).FormShow();
    QVERIFY(showForm());
    checkShown(prefix + "a.yuv", 10);

    press(Qt::Key_Space);
    // The step keeps the way the name was given: "sub/a.yuv" leads to "sub/b.yuv" and a bare
    // "a.yuv" to "b.yuv", not to an absolute path.
    checkShown(prefix + "b.yuv", 20);
    press(Qt::Key_Space);
    checkShown(prefix + "a.yuv", 10);
    QCOMPARE(recorders_->log, (EventLog{"beep", kForwardEnd}));
    QCOMPARE(std::filesystem::current_path().string(), dir_->path().toStdString());
}

void FileSelectionTest::dialogsKeepTheCurrentDirectory_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("no folder part") << "";
    QTest::newRow("relative folder") << "in/";
}

// With the real open dialog: choosing a reference in another folder, which holds a file of the
// same name, leaves relative names naming the files they named.
void FileSelectionTest::dialogsKeepTheCurrentDirectory() {
    QFETCH(QString, folder);
    const std::string prefix = folder.toStdString();
    std::filesystem::create_directories(path("in"));
    std::filesystem::create_directories(path("other/in"));
    // The two files of the same name differ in grey, 10 and 11 here against 70 and 71 under other,
    // so the picture tells which one was read.
    writeTwoFrames(path(prefix + "a.yuv"), 10, 11);
    // No b.yuv exists under other, so a step that looked there could not show grey 20.
    writeFrame(path(prefix + "b.yuv"), 20);
    writeTwoFrames(path("other/" + prefix + "a.yuv"), 70, 71);
    writeTwoFrames(path("other/ref.yuv"), 10, 11);
    std::filesystem::current_path(dir_->path().toStdString());
    tintora::QtOpenDialog dialog;
    // Built by hand because makeForm would pass in the scripted dialog, which cannot show what the
    // real one does to the current directory.
    form_ = std::make_unique<TForm1>(
        tintora::UiServices{*messages_, recorders_->beeper, dialog, recorders_->saveDialog},
        path("tintora.ini"), std::vector<std::string>{prefix + "a.yuv"});
    form_->FormShow();
    QVERIFY(showForm());
    checkShown(prefix + "a.yuv", 10);

    // Set up before the trigger, which does not return until the dialog is closed.
    chooseInNextDialog(QString::fromStdString(path("other/ref.yuv")));
    form_->reference().openItem()->trigger();
    // Confirms that the dialog was really used; without this, a dialog that was cancelled would
    // let the remaining checks pass for nothing.
    QCOMPARE(form_->reference().frame().fileName(), path("other/ref.yuv"));
    // Moves to the second frame. Grey 11 shows that the relative name still means the file it
    // meant before the dialog.
    press(Qt::Key_Right);
    checkShown(prefix + "a.yuv", 11);
    press(Qt::Key_Space);
    checkShown(prefix + "b.yuv", 20);
    QVERIFY(recorders_->log.empty());
    QCOMPARE(std::filesystem::current_path().string(), dir_->path().toStdString());
}

void FileSelectionTest::refusedNameStillCurrent() {
    writeFrames({{"a.yuv", 10}, {"b.yuv", 20}, {"note.txt", 90}});
    QVERIFY(showAndOpen(path("b.yuv")));
    TForm1& form = *form_;

    const auto dropNote = [&] {
        // The events below hold a bare pointer to this data, so it has to outlive them; it is
        // freed at the end of the lambda.
        const std::unique_ptr<QMimeData> data(
            urlData({QUrl::fromLocalFile(QString::fromStdString(path("note.txt"))).toString()}));
        QDragEnterEvent enter(QPoint(1, 30), Qt::CopyAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&form, &enter);
        QDropEvent drop(QPointF(1, 30), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        // The size is taken just before the drop and compared just after it, which shows that
        // nothing was said while the drop was being handled.
        const std::size_t logged = recorders_->log.size();
        QApplication::sendEvent(&form, &drop);
        // The message comes after the drop has finished, so it never holds up the drag's source.
        QVERIFY(drop.isAccepted());
        QCOMPARE(recorders_->log.size(), logged);
        finishDrop();
    };
    dropNote();
    QCOMPARE(recorders_->log, EventLog{"message:拡張子TXTは開けません"});
    // The refused name has become the current file, while caption, picture and loaded flag stay
    // with b.yuv. The steps below start from this split state.
    checkState(path("note.txt"), path("b.yuv"), true, 20);

    // Not in the list: Space takes the first entry.
    press(Qt::Key_Space);
    // A name that is not in the list has position -1, so one step forward gives 0.
    checkShown(path("a.yuv"), 10);

    // Backspace gives position -2; nothing changes.
    dropNote();
    // Drops the refusal messages, leaving the error of the step alone in the log.
    recorders_->log.clear();
    press(Qt::Key_Backspace);
    QCOMPARE(recorders_->log, EventLog{"error:リストのインデックスが範囲を超えています (-2)"});
    checkState(path("note.txt"), path("a.yuv"), true, 10);
}

void FileSelectionTest::emptyListGivesTheListError_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<EventLog>("log");
    // The absent name has position -1, and one step forward gives 0. In an empty list that is
    // already past the end, so the end message comes first, and then taking entry 0 fails.
    QTest::newRow("space") << int(Qt::Key_Space)
                           << EventLog{"beep", kForwardEnd,
                                       "error:リストのインデックスが範囲を超えています (0)"};
    // One step back from -1 gives -2, which is reported directly, without a beep or an end
    // message.
    QTest::newRow("backspace") << int(Qt::Key_Backspace)
                               << EventLog{"error:リストのインデックスが範囲を超えています (-2)"};
}

void FileSelectionTest::emptyListGivesTheListError() {
    QFETCH(int, key);
    QFETCH(EventLog, log);
    std::filesystem::create_directories(path("frames"));
    std::filesystem::create_directories(path("empty"));
    writeFrames({{"frames/a.yuv", 10}, {"empty/readme.txt", 90}});
    QVERIFY(showAndOpen(path("frames/a.yuv")));
    TForm1& form = *form_;
    // Called directly, with no drag events. The name is refused but still becomes the current
    // file, so the next step looks in the folder without frames.
    form.WMDropFiles(path("empty/readme.txt"));
    recorders_->log.clear();

    press(static_cast<Qt::Key>(key));
    QCOMPARE(recorders_->log, log);
    QCOMPARE(form.CurrentFile, path("empty/readme.txt"));
    // The failed step leaves the window as it was: caption and loaded flag still belong to the
    // frame opened first.
    QCOMPARE(caption(), QString::fromStdString(path("frames/a.yuv")));
    QVERIFY(form.FrameLoaded);
}

void FileSelectionTest::fileRemovedAfterListingTurnsSteppingOff() {
    writeFrames({{"a.yuv", 10}, {"b.yuv", 20}});
    QVERIFY(showAndOpen(path("a.yuv")));
    press(Qt::Key_Space);
    checkShown(path("b.yuv"), 20);

    // The list was read on the step before and still holds the name, so the next step picks it and
    // fails only on opening.
    std::filesystem::remove(path("a.yuv"));
    press(Qt::Key_Backspace);
    QCOMPARE(recorders_->log, EventLog{kOpenFailed});
    // Current file and caption have already moved to the missing file, while the picture keeps
    // grey 20 from b.yuv. The cleared flag is what turns stepping off.
    checkState(path("a.yuv"), path("a.yuv"), false, 20);

    // Stepping is off until a file is opened again.
    press(Qt::Key_Space);
    press(Qt::Key_Backspace);
    // Still the single message from before: neither key tried to open anything.
    QCOMPARE(recorders_->log, EventLog{kOpenFailed});
    QCOMPARE(form_->CurrentFile, path("a.yuv"));
}

void FileSelectionTest::folderRemovedBeforeStepping() {
    std::filesystem::create_directories(path("gone"));
    writeFrame(path("gone/a.yuv"), 10);
    QVERIFY(showAndOpen(path("gone/a.yuv")));
    // Opening a file does not list its folder; the first step does. Removing the folder in between
    // therefore makes the reading fail, not the opening.
    std::filesystem::remove_all(path("gone"));

    press(Qt::Key_Space);
    // The full stop is part of the text as shown; the folder list's own text for this error ends
    // without one.
    QCOMPARE(recorders_->log, EventLog{"error:フォルダ " + path("gone") + " を読み込めません."});
    checkShown(path("gone/a.yuv"), 10);
}

void FileSelectionTest::listStaysUntilAnotherFolderIsRead() {
    std::filesystem::create_directories(path("one"));
    std::filesystem::create_directories(path("two"));
    writeFrames({{"one/a1.yuv", 10}, {"one/a2.yuv", 20}, {"two/b1.yuv", 70}});
    QVERIFY(showAndOpen(path("one/a1.yuv")));
    // This first step reads the folder, fixing the list at a1.yuv and a2.yuv.
    press(Qt::Key_Space);
    checkShown(path("one/a2.yuv"), 20);

    // A file added to the folder on show is not seen...
    writeFrame(path("one/a3.yuv"), 30);
    press(Qt::Key_Space);
    // a2.yuv is last in the stale list, so the step wraps to the start although a3.yuv now exists.
    checkShown(path("one/a1.yuv"), 10);
    QCOMPARE(recorders_->log, (EventLog{"beep", kForwardEnd}));

    // ...until another folder has been listed in between.
    openWithDialog(path("two/b1.yuv"));
    press(Qt::Key_Space);
    // The folder has one entry, so the step wraps to the same file. What matters is that listing
    // it replaced the list of the first folder.
    checkShown(path("two/b1.yuv"), 70);
    openWithDialog(path("one/a2.yuv"));
    press(Qt::Key_Space);
    // The first folder was read afresh, so a3.yuv now follows a2.yuv.
    checkShown(path("one/a3.yuv"), 30);
}

void FileSelectionTest::sizeFieldTakesSpaceAndBackspace() {
    writeFrames({{"a.yuv", 10}, {"b.yuv", 20}});
    QVERIFY(showAndOpen(path("a.yuv")));
    TForm1& form = *form_;
    form.Size1->trigger();  // Ctrl+X: the size fields can be edited again
    QVERIFY(form.Edit_Width->isEnabled());
    form.Edit_Width->setFocus();
    // Puts the cursor at the end without selecting, so the typed space is added to the 2 instead
    // of replacing it.
    form.Edit_Width->end(false);

    press(Qt::Key_Space);
    QCOMPARE(form.Edit_Width->text(), QStringLiteral("2 "));
    press(Qt::Key_Backspace);
    press(Qt::Key_Backspace);
    // Two presses take away the space and then the digit. Had the keys gone to stepping, the text
    // would still be there and the picture would have changed.
    QCOMPARE(form.Edit_Width->text(), QString());
    checkShown(path("a.yuv"), 10);
    QVERIFY(recorders_->log.empty());
}

void FileSelectionTest::commandLineName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal");  // empty when the name is accepted
    QTest::newRow("clip.yuv") << "clip.yuv"
                              << "";
    QTest::newRow("CLIP.YUV") << "CLIP.YUV"
                              << "";
    QTest::newRow("a.dt") << "a.dt"
                          << "";
    QTest::newRow("a.Dt") << "a.Dt"
                          << "";
    // The last three characters decide, not the part after a dot, so this name passes as YUV.
    QTest::newRow("yuv without a dot") << "myyuv"
                                       << "";
    QTest::newRow("Japanese .yuv") << "映像.yuv"
                                   << "";
    QTest::newRow("clip.Y4m") << "clip.Y4m"
                              << "";
    QTest::newRow("a.dat") << "a.dat"
                           << "拡張子DATは開けません";
    QTest::newRow("a.bmp") << "a.bmp"
                           << "拡張子BMPは開けません";
    // Shorter than three characters, so the whole name counts as the suffix.
    QTest::newRow("two letters") << "ab"
                                 << "拡張子ABは開けません";
    QTest::newRow("Japanese .jpg") << "映像.jpg"
                                   << "拡張子JPGは開けません";
    QTest::newRow("two Japanese characters") << "画像"
                                             << "拡張子画像は開けません";
    // The three characters taken include the dot, which therefore shows up in the message.
    QTest::newRow("Japanese suffix") << "x.映像"
                                     << "拡張子.映像は開けません";
}

void FileSelectionTest::commandLineName() {
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    const std::string file = name.toStdString();
    // A readable frame stands behind each name, so a refusal can come from the name alone.
    writeFrame(path(file), 40);
    std::filesystem::current_path(dir_->path().toStdString());
    TForm1& form = makeForm({file});
    form.FormShow();

    // Holds for accepted and refused names alike: the name becomes current before it is judged.
    QCOMPARE(form.CurrentFile, file);
    if (refusal.isEmpty()) {
        QVERIFY(recorders_->log.empty());
        checkShown(file, 40);
    } else {
        QCOMPARE(recorders_->log, EventLog{"message:" + refusal.toStdString()});
        // The caption keeps the program's name until a frame has been loaded.
        QCOMPARE(caption(), QStringLiteral("Tintora v2.2"));
        QVERIFY(!form.FrameLoaded);
        QVERIFY(form.Image1->picture().isNull());
    }
}

void FileSelectionTest::onlyTheFirstArgumentCounts_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("shown");  // empty: nothing loaded
    QTest::addColumn<EventLog>("log");
    QTest::newRow("none") << QStringList{} << "" << EventLog{};
    QTest::newRow("two frames") << QStringList{"clip.dt", "extra.yuv"} << "clip.dt" << EventLog{};
    // The second name would be accepted, but a refused first argument does not make the window try
    // the next one.
    QTest::newRow("refused first")
        << QStringList{"note.txt", "extra.yuv"} << "" << EventLog{"message:拡張子TXTは開けません"};
}

void FileSelectionTest::onlyTheFirstArgumentCounts() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, shown);
    QFETCH(EventLog, log);
    writeFrames({{"clip.dt", 10}, {"extra.yuv", 20}, {"note.txt", 30}});
    std::vector<std::string> args;
    for (const QString& argument : arguments) {
        args.push_back(path(argument.toStdString()));
    }
    TForm1& form = makeForm(args);
    // Opens the first argument without the window being shown, which is enough here because no
    // keys are pressed.
    form.FormShow();

    QCOMPARE(recorders_->log, log);
    if (shown.isEmpty()) {
        QVERIFY(!form.FrameLoaded);
        QCOMPARE(caption(), QStringLiteral("Tintora v2.2"));
    } else {
        checkShown(path(shown.toStdString()), 10);
    }
}

void FileSelectionTest::dropOpensFirstLocalFile_data() {
    QTest::addColumn<QStringList>("urls");  // "@" stands for the test's folder
    QTest::addColumn<QString>("opened");    // empty: the drop is refused
    QTest::addColumn<int>("grey");
    QTest::newRow("three files") << QStringList{"file://@/a.yuv", "file://@/b.yuv",
                                                "file://@/c.yuv"}
                                 << "a.yuv" << 10;
    // The link ends in .yuv as well, so it is passed over for not being local and not for its
    // name.
    QTest::newRow("web link before a file")
        << QStringList{"https://example.org/x.yuv", "file://@/b.yuv"} << "b.yuv" << 20;
    QTest::newRow("web link only") << QStringList{"https://example.org/x.yuv"} << "" << 0;
    QTest::newRow("nothing") << QStringList{} << "" << 0;
    const QString longName = kLongFolder + "/" + kLongFolder + "/long.yuv";
    QTest::newRow("path longer than 254 characters")
        << QStringList{"file://@/" + longName} << longName << 40;
}

void FileSelectionTest::dropOpensFirstLocalFile() {
    QFETCH(QStringList, urls);
    QFETCH(QString, opened);
    QFETCH(int, grey);
    // Filled in here because Qt Test runs the data function before init, when the folder does not
    // exist yet.
    urls.replaceInStrings("@", dir_->path());
    writeFrames({{"a.yuv", 10}, {"b.yuv", 20}, {"c.yuv", 30}});
    const std::string longFolder = (kLongFolder + "/" + kLongFolder).toStdString();
    std::filesystem::create_directories(path(longFolder));
    writeFrame(path(longFolder + "/long.yuv"), 40);
    // The length depends on where the temporary folder lies, so it is checked; on a short path the
    // long row would otherwise test nothing.
    QVERIFY(path(longFolder + "/long.yuv").size() > 254);
    TForm1& form = makeForm();
    // Being exposed is enough, as the events are sent straight to the form and no keyboard focus
    // is needed.
    QVERIFY(showForm(Wait::kExposed));

    const std::unique_ptr<QMimeData> data(urlData(urls));
    QDragEnterEvent enter(QPoint(10, 40), Qt::CopyAction, data.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    // Links without a local file are turned away when the drag enters, before anything is dropped.
    QCOMPARE(enter.isAccepted(), !opened.isEmpty());
    // A drop is only ever taken as a copy, so the source keeps its file.
    QDropEvent drop(QPointF(10, 40), Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton,
                    Qt::NoModifier);
    // Proposes a move, so that finding a copy afterwards proves the form changed it.
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(&form, &drop);
    QCOMPARE(drop.isAccepted(), !opened.isEmpty());
    if (drop.isAccepted()) {
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
    }
    // The file is opened once the drop has finished, not inside it.
    QVERIFY(form.CurrentFile.empty());
    // Delivers the queued opening by hand; the current file was still empty just before.
    finishDrop();

    QVERIFY(recorders_->log.empty());
    if (opened.isEmpty()) {
        QVERIFY(form.CurrentFile.empty());
        QVERIFY(!form.FrameLoaded);
    } else {
        checkShown(path(opened.toStdString()), grey);
    }
}

void FileSelectionTest::dropOnSizeFieldOpensTheFile() {
    // The window fits the frame, so a wide one keeps the size fields inside the window.
    std::ofstream(path("tintora.ini")) << "[FORM]\nWIDTH=200\nHEIGHT=1\n";
    // The frames must be 200 pixels wide to fill the size just written to the settings file.
    writeFrames({{"a.yuv", 10}, {"b.yuv", 20}}, 200);
    QVERIFY(showAndOpen(path("a.yuv")));
    TForm1& form = *form_;
    form.Size1->trigger();  // Ctrl+X: the size fields can be edited, so could take text
    QVERIFY(form.Edit_Width->isEnabled());
    form.Edit_Width->setFocus();
    // Focus may arrive with a later event, so the check is repeated while events are processed.
    QTRY_VERIFY(form.Edit_Width->hasFocus());
    const QPoint over = form.Edit_Width->mapTo(&form, form.Edit_Width->rect().center());
    // Makes sure the point really hits the field. Over any other widget the drop would prove
    // nothing about it.
    QCOMPARE(form.childAt(over), form.Edit_Width);

    // A file manager offers the file as a link and as its path in plain text.
    const std::unique_ptr<QMimeData> data(
        urlData({QUrl::fromLocalFile(QString::fromStdString(path("b.yuv"))).toString()}));
    // Text is what an edit field accepts by itself, so without the form stepping in, the path
    // could end up in the width.
    data->setText(QString::fromStdString(path("b.yuv")));
    // The window passes the drag on to the widget under the pointer, here the width field.
    QWindow* window = form.windowHandle();
    QDragEnterEvent enter(over, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // Enter, move and drop are sent in the order a real drag produces them, and to the native
    // window, so Qt itself finds the widget below the pointer.
    QApplication::sendEvent(window, &enter);
    QDragMoveEvent move(over, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &move);
    QDropEvent drop(QPointF(over), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    QVERIFY(drop.isAccepted());
    finishDrop();

    QVERIFY(recorders_->log.empty());
    checkShown(path("b.yuv"), 20);
    // The path was not inserted: the field still holds the width from the settings file.
    QCOMPARE(form.Edit_Width->text(), QStringLiteral("200"));
}

void FileSelectionTest::dialogOpensAnyName() {
    writeFrame(path("frame.raw"), 60);
    makeForm();
    QVERIFY(showForm(Wait::kExposed));
    openWithDialog(path("frame.raw"));
    // The suffix is not judged for a file chosen in the dialog, unlike one that is dropped or
    // given on the command line.
    checkShown(path("frame.raw"), 60);
    QVERIFY(recorders_->log.empty());
    // The dialog starts from the current file.
    openWithDialog(path("frame.raw"));
    // The first start is empty because no file was current yet; the second is the file opened by
    // the first call.
    QCOMPARE(recorders_->openDialog.starts, (std::vector<std::string>{"", path("frame.raw")}));
}

void FileSelectionTest::cancelledDialogKeepsPictureAndStopsStepping() {
    writeFrames({{"a.yuv", 10}, {"b.yuv", 20}});
    QVERIFY(showAndOpen(path("a.yuv")));
    TForm1& form = *form_;
    // Kept for comparison by address, which shows that cancelling does not replace the buffer.
    const auto* buffer = form.FrameBuffer;

    form.Open1->trigger();  // no answer scripted: cancelled
    // Only the loaded flag changes. Current file, caption and picture stay, so the picture remains
    // visible while stepping is off.
    checkState(path("a.yuv"), path("a.yuv"), false, 10);
    QCOMPARE(form.FrameBuffer, buffer);

    press(Qt::Key_Space);
    QCOMPARE(form.CurrentFile, path("a.yuv"));
    QVERIFY(recorders_->log.empty());

    openWithDialog(path("a.yuv"));
    press(Qt::Key_Space);
    // Opening a file sets the flag again, and stepping carries on from that file.
    checkShown(path("b.yuv"), 20);
}

int main(int argc, char** argv) {
    // Written out instead of using QTEST_MAIN, because init casts qApp to this class. It must
    // exist before any window is made and must outlive the test object.
    tintora::TintoraApplication application(argc, argv);
    FileSelectionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "file_selection_test.moc"
