// Tests of the main window against wrong input: odd frame files, awkward names, refused sizes and
// saves that cannot be written, through the ways a user reaches them.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "recorders.h"
#include "viewer/application.h"
#include "viewer/unit1.h"

using tintora::TForm1;
using tintora::testing::EventLog;
using tintora::testing::Recorders;

namespace {

// The log entry, and a child's printed line, for a file that cannot be opened; both are compared
// with it as a whole.
constexpr const char* kOpenFailed =
    "message:ファイルを開くことが出来ませんでした\nもしくはその名前のファイルは存在しません";
// What every pixel past the end of a file reads as.
constexpr QRgb kPastEnd = qRgb(255, 120, 255);

// 2 x 2 frames without colour difference (Cb = Cr = 128), so each pixel is the grey of its Y.
const std::vector<std::uint8_t> kFrame = {128, 10, 128, 20, 128, 30, 128, 40};
// In the order pixels() gives: top row first, left to right. The UYVY bytes run Cb Y0 Cr Y1, so
// the odd positions 10, 20, 30, 40 are the greys.
const QList<QRgb> kFramePixels = {qRgb(10, 10, 10), qRgb(20, 20, 20), qRgb(30, 30, 30),
                                  qRgb(40, 40, 40)};
// Same size as kFrame but other greys, so a picture shows which of two files, or which contents of
// one file, it was read from.
const std::vector<std::uint8_t> kOtherFrame = {128, 50, 128, 60, 128, 70, 128, 80};

// An existing file is cut to nothing first, so a test can change a frame under the same name.
void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Flattens the picture row by row from the top, so a 2 x 2 picture gives four entries that compare
// directly with lists such as kFramePixels.
QList<QRgb> pixels(const QImage& picture) {
    QList<QRgb> result;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            result.append(picture.pixel(x, y));
        }
    }
    return result;
}

// Sends a drag and a drop of the given local files, as a file manager would.
void dropFiles(TForm1& form, const std::vector<std::string>& files) {
    QList<QUrl> urls;
    for (const std::string& file : files) {
        urls.append(QUrl::fromLocalFile(QString::fromStdString(file)));
    }
    // The events hold only a pointer to this data. It lives through both calls because sendEvent
    // returns after the event has been handled.
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(1, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    QDropEvent drop(QPointF(1, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);
    // The file is opened once the drop has finished.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// Replaces whatever is at path with the named kind of entry.
void makeEntry(const QString& kind, const std::string& path) {
    // Deletes a folder with its contents, and a link without touching what it points to. A missing
    // path is no error. mkfifo, create_directory and create_symlink below need the name to be
    // free.
    std::filesystem::remove_all(path);
    if (kind == "empty") {
        writeBytes(path, {});
    } else if (kind == "short") {
        // Only the top row's group: the bottom row reads past the end.
        writeBytes(path, {kFrame.begin(), kFrame.begin() + 4});
    } else if (kind == "long") {
        // The eight bytes of a whole frame and a mebibyte of zeros behind it, 1048584 bytes in
        // all; the extra must not show in the picture.
        std::vector<std::uint8_t> bytes = kFrame;
        bytes.resize(bytes.size() + (1u << 20), 0);
        writeBytes(path, bytes);
    } else if (kind == "folder") {
        std::filesystem::create_directory(path);
    } else if (kind == "fifo") {
        // No writer ever opens this pipe, so a plain blocking open for reading would wait for
        // ever. A failed QCOMPARE here records the failure and leaves only makeEntry; the calling
        // test carries on.
        QCOMPARE(::mkfifo(path.c_str(), 0644), 0);
    } else if (kind == "device") {
        // A read from this device never reaches an end, unlike the regular file that the name
        // suggests.
        std::filesystem::create_symlink("/dev/zero", path);
    } else {
        QFAIL(qPrintable("unknown kind " + kind));
    }
}

// Drops root to user and group 65534 so that permission bits apply; an empty text on success
// (or when not root), otherwise why it could not.
std::string dropPrivileges() {
    if (::geteuid() != 0) {
        return {};
    }
    // The order matters: once the user is changed, the process may no longer change its groups.
    // For root, setuid replaces the real, effective and saved user together, so nothing is left to
    // switch back to.
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
        return std::string("cannot drop root privileges: ") + std::strerror(errno);
    }
    // Getting root back would mean that permission bits still do not bind this process, and a test
    // relying on them would prove nothing.
    if (::setuid(0) == 0) {
        return "root privileges came back after dropping them";
    }
    return {};
}

}  // namespace

// Qt Test runs init and cleanup around each data row, so every row has its own folder and
// recorders. The form is not made in init, because tests differ in the arguments they pass and in
// the files that must exist first. Cases that change user, limit file sizes or need the real
// program run in a child process through runChild.
class BadInputTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void frameFileKinds_data();
    void frameFileKinds();
    void unreadableFileIsRefused();
    void awkwardNames_data();
    void awkwardNames();
    void programTakesFirstArgumentAsFile_data();
    void programTakesFirstArgumentAsFile();
    void refusedSizes_data();
    void refusedSizes();
    void saveFailures_data();
    void saveFailures();

  private:
    TForm1& makeForm(std::vector<std::string> arguments = {});
    std::string path(const std::string& name) const {
        return dir_->filePath(QString::fromStdString(name)).toStdString();
    }
    // The answer is queued before the action is triggered, since the recorder stands in for the
    // dialog and has to have the file name ready when the form asks.
    void openWithDialog(const std::string& file) {
        recorders_->openDialog.answers.push_back(file);
        form_->Open1->trigger();
    }
    // Sent to the window and not to a chosen widget, so that Qt routes the key to the focus widget
    // or a shortcut as it does for a typed key.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(form_->windowHandle(), key, modifiers);
    }
    // The title as the native window has it, which is what the user sees.
    QString caption() const { return form_->windowHandle()->title(); }
    // Runs this test program as a child in the given mode; its standard output.
    QByteArray runChild(const QStringList& arguments, const QString& workingDirectory = {});

    // Members are destroyed in reverse order: the form before the recorders it uses, and the
    // folder after both. cleanup keeps the same order explicitly.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Recorders> recorders_;
    std::unique_ptr<TForm1> form_;
    // The folder the process was in before the test; awkwardNames moves into dir_, which is later
    // deleted.
    std::filesystem::path savedCurrent_;
};

// The settings file is written before any form exists, so every form made from it starts at 2 x 2,
// the size of the eight-byte frames above.
void BadInputTest::init() {
    savedCurrent_ = std::filesystem::current_path();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    recorders_ = std::make_unique<Recorders>();
    // The cast relies on main having created a TintoraApplication. The application keeps a bare
    // pointer to the recorder, which cleanup must take back before the recorder goes.
    static_cast<tintora::TintoraApplication*>(qApp)->setMessages(&recorders_->messages);
    std::ofstream(path("tintora.ini")) << "[FORM]\nWIDTH=2\nHEIGHT=2\n";
}

// The form goes first because it works with the recorders' services, then the application lets go
// of the messages object, and only then are the recorders freed. The current folder is restored
// before dir_ is removed.
void BadInputTest::cleanup() {
    form_.reset();
    static_cast<tintora::TintoraApplication*>(qApp)->setMessages(nullptr);
    recorders_.reset();
    std::filesystem::current_path(savedCurrent_);
    // Let the folder be removed whatever a test left read-only inside it.
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(dir_->path().toStdString())) {
        // is_directory follows links, so the second check keeps the change of permissions from
        // reaching a folder outside the test's own. Entries can be deleted only from a folder its
        // owner may write to and enter.
        if (entry.is_directory() && !entry.is_symlink()) {
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add);
        }
    }
    dir_.reset();
}

// Replaces any earlier form, and does not show the new one. The reference holds until the next
// call or cleanup.
TForm1& BadInputTest::makeForm(std::vector<std::string> arguments) {
    form_ =
        std::make_unique<TForm1>(recorders_->services(), path("tintora.ini"), std::move(arguments));
    return *form_;
}

// Starts this same executable, whose main picks the mode from the first argument. An empty working
// directory means the parent's own. Problems are only warned about here; the caller finds them by
// comparing the output.
QByteArray BadInputTest::runChild(const QStringList& arguments, const QString& workingDirectory) {
    QProcess child;
    child.setWorkingDirectory(workingDirectory);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // Also false when the child could not be started. The text returned matches no expected
    // output, so the calling test fails instead of hanging.
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        qWarning("child did not finish: %s", child.readAllStandardError().constData());
        return "timed out";
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        qWarning("child failed: %s", child.readAllStandardError().constData());
    }
    return child.readAllStandardOutput();
}

void BadInputTest::frameFileKinds_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("way");        // "step": listed as a frame, replaced, then stepped to
    QTest::addColumn<QList<QRgb>>("shown");  // empty: cannot be opened
    // Four bytes, Cb 128, Y 10, Cr 128, Y 20, fill the top row; both pixels of the bottom row lie
    // past the end.
    const QList<QRgb> shortPixels = {kFramePixels[0], kFramePixels[1], kPastEnd, kPastEnd};
    // An empty list marks a row whose file must be refused, while an empty or short file is still
    // a picture.
    const QList<QRgb> none;
    QTest::newRow("empty / command line") << "empty"
                                          << "command line" << QList<QRgb>(4, kPastEnd);
    QTest::newRow("empty / drop") << "empty"
                                  << "drop" << QList<QRgb>(4, kPastEnd);
    QTest::newRow("short / dialog") << "short"
                                    << "dialog" << shortPixels;
    QTest::newRow("short / step") << "short"
                                  << "step" << shortPixels;
    QTest::newRow("long / drop") << "long"
                                 << "drop" << kFramePixels;
    QTest::newRow("long / step") << "long"
                                 << "step" << kFramePixels;
    QTest::newRow("folder / command line") << "folder"
                                           << "command line" << none;
    QTest::newRow("folder / step") << "folder"
                                   << "step" << none;
    QTest::newRow("fifo / command line") << "fifo"
                                         << "command line" << none;
    QTest::newRow("fifo / drop") << "fifo"
                                 << "drop" << none;
    QTest::newRow("fifo / step") << "fifo"
                                 << "step" << none;
    QTest::newRow("link to /dev/zero / drop") << "device"
                                              << "drop" << none;
    QTest::newRow("link to /dev/zero / step") << "device"
                                              << "step" << none;
    QTest::newRow("/dev/zero / dialog") << "/dev/zero"
                                        << "dialog" << none;
}

void BadInputTest::frameFileKinds() {
    QFETCH(QString, kind);
    QFETCH(QString, way);
    QFETCH(QList<QRgb>, shown);
    const std::string target = kind == "/dev/zero" ? "/dev/zero" : path("b.yuv");
    writeBytes(path("a.yuv"), kOtherFrame);

    // Stays null on the command line, where no picture precedes the target; a refused file must
    // then leave the form's picture null too.
    QImage before;
    if (way == "command line") {
        makeEntry(kind, target);
        // FormShow is called directly, so the argument is opened without the window being shown.
        makeForm({target}).FormShow();
    } else {
        TForm1& form = makeForm();
        form.show();
        // The keys pressed below need an active window to reach the form.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        openWithDialog(path("a.yuv"));
        QVERIFY(form.FrameLoaded);
        before = form.Image1->picture();
        if (way == "step") {
            // The folder is listed with b.yuv a frame; b.yuv changes before the step to it.
            writeBytes(target, kFrame);
            // Space goes on to b.yuv and Backspace returns to a.yuv. This proves that b.yuv is in
            // the list, so the next Space is a step to it after it has been replaced.
            press(Qt::Key_Space);
            press(Qt::Key_Backspace);
            QCOMPARE(form.CurrentFile, path("a.yuv"));
            makeEntry(kind, target);
            press(Qt::Key_Space);
        } else {
            // makeEntry starts by deleting its path, which must never happen to the real device.
            // For the same reason a /dev/zero row cannot use the command line or step ways.
            if (kind != "/dev/zero") {
                makeEntry(kind, target);
            }
            if (way == "drop") {
                dropFiles(form, {target});
            } else {
                openWithDialog(target);
            }
        }
    }

    TForm1& form = *form_;
    // The name and caption move to the target whether or not it could be opened.
    QCOMPARE(form.CurrentFile, target);
    QCOMPARE(caption(), QString::fromStdString(target));
    // A refusal gives exactly one message and drops the frame buffer, but the picture shown before
    // stays on the form.
    if (shown.isEmpty()) {
        QCOMPARE(recorders_->log, EventLog{kOpenFailed});
        QVERIFY(!form.FrameLoaded);
        QCOMPARE(form.FrameBuffer, nullptr);
        QCOMPARE(form.Image1->picture(), before);
    } else {
        QVERIFY(recorders_->log.empty());
        QVERIFY(form.FrameLoaded);
        QCOMPARE(form.Image1->picture().size(), QSize(2, 2));
        QCOMPARE(pixels(form.Image1->picture()), shown);
    }
}

void BadInputTest::unreadableFileIsRefused() {
    // Root reads any file, so the load runs in a child that has given up root.
    const std::string locked = path("locked.yuv");
    writeBytes(locked, kFrame);
    // Mode 0 shuts out the owner as well, so the case also holds when the tests are not run as
    // root.
    QCOMPARE(::chmod(locked.c_str(), 0), 0);
    // QTemporaryDir makes its folder for the owner alone. The child's new user must be able to
    // enter it, or the settings and the file would be out of reach for the wrong reason.
    QCOMPARE(::chmod(dir_->path().toUtf8().constData(), 0755), 0);

    const QByteArray output =
        runChild({"--child", dir_->path(), "open", QString::fromStdString(locked)});
    // The child prints this prefix only when it could not give up root, and then the case says
    // nothing about the viewer.
    if (output.startsWith("skip:")) {
        QSKIP(output.constData());
    }
    QCOMPARE(QString::fromUtf8(output),
             QString::fromUtf8(kOpenFailed) +
                 "\nloaded:0 buffer:0 caption:" + QString::fromStdString(locked) + "\n");
}

void BadInputTest::awkwardNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("way");
    // Percent, hash and question mark have meanings of their own in a URL, so the drop rows check
    // that the name survives being turned into one and back.
    const QStringList names = {"with  two spaces.yuv", "it's \"quoted\".yuv", "-x.yuv",
                               "line\nbreak.yuv",      "映像 テスト.yuv",     "100% #1?.dt"};
    const QStringList labels = {"spaces",  "quotes",   "leading dash",
                                "newline", "Japanese", "percent, hash and question mark"};
    // Every name goes through every way, 6 x 3 = 18 rows.
    for (const QString way : {"command line", "drop", "dialog"}) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            QTest::addRow("%s / %s", qPrintable(labels[i]), qPrintable(way)) << names[i] << way;
        }
    }
}

void BadInputTest::awkwardNames() {
    QFETCH(QString, name);
    QFETCH(QString, way);
    // The command line names the file relative to the current folder, as typed in a shell.
    const std::string file = way == "command line" ? name.toStdString() : path(name.toStdString());
    writeBytes(path(name.toStdString()), kFrame);
    std::filesystem::current_path(dir_->path().toStdString());

    if (way == "command line") {
        makeForm({file}).FormShow();
    } else {
        TForm1& form = makeForm();
        form.show();
        // Exposed is enough here, as no keys are pressed and focus does not matter.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        if (way == "drop") {
            dropFiles(form, {file});
        } else {
            openWithDialog(file);
        }
    }
    QVERIFY(recorders_->log.empty());
    // The name is kept exactly as given: a relative one from the command line is not made
    // absolute.
    QCOMPARE(form_->CurrentFile, file);
    QCOMPARE(caption(), QString::fromStdString(file));
    QVERIFY(form_->FrameLoaded);
    QCOMPARE(pixels(form_->Image1->picture()), kFramePixels);
}

void BadInputTest::programTakesFirstArgumentAsFile_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("report");  // what the running program shows
    QTest::newRow("leading dash") << QStringList{"-x.yuv", "extra.yuv"}
                                  << "file:-x.yuv\ncaption:-x.yuv\nloaded:1\n";
    // Qt takes "-style=..." as its own option and removes it from the arguments it keeps.
    QTest::newRow("a Qt option's form") << QStringList{"-style=take.yuv", "extra.yuv"}
                                        << "file:-style=take.yuv\ncaption:-style=take.yuv\n"
                                           "loaded:1\n";
    // Qt would look for a platform named "x.yuv" and abort; here "-platform" is the file, and its
    // name is refused.
    QTest::newRow("-platform") << QStringList{"-platform", "x.yuv"}
                               << "box:拡張子ORMは開けません\nfile:-platform\n"
                                  "caption:Tintora v2.2\nloaded:0\n";
}

void BadInputTest::programTakesFirstArgumentAsFile() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, report);
    // Every argument exists as a valid frame, so opening the wrong one would show in the report,
    // and "-platform" is refused for its name and not because it is missing.
    for (const QString& name : arguments) {
        writeBytes(path(name.toStdString()), kFrame);
    }
    const QByteArray output = runChild(QStringList{"--viewer"} + arguments, dir_->path());
    QCOMPARE(QString::fromUtf8(output), report);
}

void BadInputTest::refusedSizes_data() {
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("error");
    QTest::newRow("zero width") << "0"
                                << "2"
                                << "フレームサイズ 0×2 は扱えません.";
    QTest::newRow("negative height, width kept") << "2"
                                                 << "-5"
                                                 << "フレームサイズ 2×-5 は扱えません.";
    // 50000 x 50000 is 2500000000, above the signed 32-bit limit of 2147483647.
    QTest::newRow("pixels overflow 32 bits") << "50000"
                                             << "50000"
                                             << "フレームサイズ 50000×50000 は扱えません.";
    // The 900000000 pixels fit in a signed 32-bit number, but at three bytes each they take
    // 2700000000 bytes, which do not.
    QTest::newRow("only the bytes overflow 32 bits") << "30000"
                                                     << "30000"
                                                     << "フレームサイズ 30000×30000 は扱えません.";
    // All 32 bits set are read as the signed number -1, which is why the message shows that and
    // not 4294967295.
    QTest::newRow("hex pattern $FFFFFFFF") << "$FFFFFFFF"
                                           << "2"
                                           << "フレームサイズ -1×2 は扱えません.";
    // Only the top bit is set, which as a signed number is the lowest there is, -2147483648.
    QTest::newRow("hex pattern 0x80000000") << "2"
                                            << "0x80000000"
                                            << "フレームサイズ 2×-2147483648 は扱えません.";
}

void BadInputTest::refusedSizes() {
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, error);
    const std::string file = path("a.yuv");
    writeBytes(file, kFrame);
    TForm1& form = makeForm();
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    openWithDialog(file);
    QVERIFY(form.FrameLoaded);
    // Kept to show that a refused size leaves the very same buffer in place, not a new one with
    // equal contents.
    const std::uint8_t* buffer = form.FrameBuffer;
    const QImage picture = form.Image1->picture();

    // Ctrl+X turns on the size boxes, which the next line confirms before anything is typed.
    press(Qt::Key_X, Qt::ControlModifier);
    QVERIFY(form.Edit_Width->isEnabled());
    for (auto [edit, text] :
         {std::pair{form.Edit_Width, width}, std::pair{form.Edit_Height, height}}) {
        edit->setFocus();
        // With the old text selected, the first typed character replaces it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        // Proves that the box accepts signs, "$" and "x", so the refusal comes from opening the
        // file and not from the typing.
        QCOMPARE(edit->text(), text);
    }
    // The same file now holds other greys, so a reload that went ahead would show 50 to 80 in
    // place of 10 to 40.
    writeBytes(file, kOtherFrame);
    openWithDialog(file);

    QCOMPARE(recorders_->log, EventLog{"error:" + error.toStdString()});
    QVERIFY(form.FrameLoaded);
    QCOMPARE(form.FrameBuffer, buffer);
    QCOMPARE(form.FrameWidth, 2);
    QCOMPARE(form.FrameHeight, 2);
    QCOMPARE(form.Image1->picture(), picture);
    QCOMPARE(pixels(form.Image1->picture()), kFramePixels);
    // The custom size stays switched on with the typed text untouched, although the frame itself
    // is still 2 x 2.
    QVERIFY(form.Size1->isChecked());
    QCOMPARE(form.Edit_Width->text(), width);
    QCOMPARE(form.Edit_Height->text(), height);
}

void BadInputTest::saveFailures_data() {
    QTest::addColumn<QString>("target");  // "@" stands for the test's folder
    QTest::addColumn<bool>("dropRoot");
    QTest::addColumn<int>("sizeLimit");  // bytes a file may grow to; 0: no limit
    QTest::addColumn<QString>("error");
    // Root may write to a read-only folder, so this row needs the child to give root up.
    QTest::newRow("read-only folder")
        << "@/locked/picture.bmp" << true << 0 << "ファイル @/locked/picture.bmp を作成できません.";
    // The kernel lets nobody create files here, root included, so no change of user is needed.
    QTest::newRow("under /proc") << "/proc/tintora-picture.bmp" << false << 0
                                 << "ファイル /proc/tintora-picture.bmp を作成できません.";
    // A 2 x 2 picture takes 54 + 2 x 8 = 70 bytes; the disk fills up after 60.
    QTest::newRow("disk full part-way")
        << "@/picture.bmp" << false << 60 << "ストリームへの書き込みエラー.";
}

void BadInputTest::saveFailures() {
    QFETCH(QString, target);
    QFETCH(bool, dropRoot);
    QFETCH(int, sizeLimit);
    QFETCH(QString, error);
    target.replace("@", dir_->path());
    error.replace("@", dir_->path());
    writeBytes(path("a.yuv"), kFrame);
    std::filesystem::create_directory(path("locked"));
    // The folder can be listed and entered but not written to.
    QCOMPARE(::chmod(path("locked").c_str(), 0555), 0);
    QCOMPARE(::chmod(dir_->path().toUtf8().constData(), 0755), 0);

    // main strips "--child", so windowChild sees the folder, "save", the target, "drop" or "keep",
    // and the limit at positions 0 to 4.
    const QByteArray output = runChild({"--child", dir_->path(), "save", target,
                                        dropRoot ? "drop" : "keep", QString::number(sizeLimit)});
    if (output.startsWith("skip:")) {
        QSKIP(output.constData());
    }
    // The save is abandoned; the frame stays on show with its buffer.
    QCOMPARE(QString::fromUtf8(output), "error:" + error + "\nloaded:1 buffer:1 caption:" +
                                            QString::fromStdString(path("a.yuv")) + "\n");
    // Of the 70 bytes at most 60 can have been written.
    if (sizeLimit > 0) {
        // The file already created stays behind, cut short.
        QVERIFY(std::filesystem::exists(target.toStdString()));
        QVERIFY(std::filesystem::file_size(target.toStdString()) <= std::uintmax_t(sizeLimit));
    } else {
        QVERIFY(!std::filesystem::exists(target.toStdString()));
    }
}

namespace {

// A child for the cases that need their own process: a window on the folder's settings (2 x 2)
// that opens a file with the open dialog ("open <file>"), or opens the folder's a.yuv and saves
// it ("save <target> drop|keep <size limit>"). It prints what the user was shown, then the state.
int windowChild(const QStringList& arguments) {
    // value() gives an empty string for a missing argument, so a short list does not crash.
    const QString folder = arguments.value(0);
    const QString action = arguments.value(1);
    // Prints each message as it comes, so what the user was told stands before the state line in
    // the output.
    tintora::testing::PrintingMessages messages;
    Recorders recorders;
    TForm1 form(
        tintora::UiServices{messages, recorders.beeper, recorders.openDialog, recorders.saveDialog},
        (folder + "/tintora.ini").toStdString(), {});
    if (action == "open") {
        recorders.openDialog.answers.push_back(arguments.value(2).toStdString());
        form.Open1->trigger();
    } else {
        recorders.openDialog.answers.push_back((folder + "/a.yuv").toStdString());
        form.Open1->trigger();
        // Set only after a.yuv has been opened. "open" has no such argument, and 0 leaves the
        // limit alone. The limit holds for regular files, so the report still gets through the
        // pipe to the parent.
        if (const rlim_t limit = arguments.value(4).toULongLong(); limit > 0) {
            rlimit fileSize{};
            // Read first so that the hard limit goes back unchanged and only the soft one is
            // lowered.
            getrlimit(RLIMIT_FSIZE, &fileSize);
            fileSize.rlim_cur = limit;
            setrlimit(RLIMIT_FSIZE, &fileSize);
        }
        recorders.saveDialog.answers.push_back(arguments.value(2).toStdString());
        form.BMPS1->trigger();
    }
    std::printf("loaded:%d buffer:%d caption:%s\n", int(form.FrameLoaded),
                int(form.FrameBuffer != nullptr),
                form.windowHandle()->title().toUtf8().constData());
    return 0;
}

// Once the real program's event loop runs, prints what it shows and ends it.
void reportViewerState() {
    // The call is queued on the application and runs in whichever event loop starts first. A
    // message box shown during startup has its own loop, so the report also comes out while that
    // box is still open.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            std::string report;
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                report += "box:" + box->text().toStdString() + "\n";
            }
            // The form may not exist yet when a box opens, so its part of the report is left out
            // then.
            if (tintora::Form1 != nullptr) {
                report += "file:" + tintora::Form1->CurrentFile +
                          "\ncaption:" + tintora::Form1->windowHandle()->title().toStdString() +
                          "\nloaded:" + (tintora::Form1->FrameLoaded ? "1" : "0") + "\n";
            }
            std::fputs(report.c_str(), stdout);
            // _Exit does not promise to write out buffered output, so it is flushed here. Leaving
            // this way ends the program even from inside a message box's loop.
            std::fflush(stdout);
            std::_Exit(0);
        },
        Qt::QueuedConnection);
}

}  // namespace

// The modes are told apart before any application object exists, because runViewer starts the real
// program itself and a child may have to give up root first.
int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--viewer") {
        // The real program, given the arguments that follow.
        qAddPreRoutine(reportViewerState);
        // Moving on by one puts "--viewer" in the place of the program name, so the first argument
        // under test lands at index 1 as in a normal start.
        return tintora::runViewer(argc - 1, argv + 1);
    }
    if (argc >= 2 && std::string(argv[1]) == "--child") {
        QStringList arguments;
        for (int i = 2; i < argc; ++i) {
            arguments.append(QString::fromLocal8Bit(argv[i]));
        }
        // Root is given up, where asked, before anything else starts.
        if (arguments.value(1) == "open" || arguments.value(3) == "drop") {
            if (const std::string failure = dropPrivileges(); !failure.empty()) {
                std::printf("skip: %s\n", failure.c_str());
                // Status 0 keeps runChild from warning of a failure; the printed prefix is what
                // makes the parent skip.
                return 0;
            }
        }
        tintora::TintoraApplication application(argc, argv);
        return windowChild(arguments);
    }
    // init casts the application to this type. Declared before the test object, it also outlives
    // it.
    tintora::TintoraApplication application(argc, argv);
    BadInputTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "bad_input_test.moc"
