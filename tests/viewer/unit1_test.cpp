// Tests of the main window: start state, showing a frame, the size lock, saving, and closing.
#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "recorders.h"
#include "viewer/application.h"
#include "viewer/unit1.h"

using tintora::TForm1;
using tintora::testing::Recorders;

namespace {

constexpr const char* kOpenFailed =
    "ファイルを開くことが出来ませんでした\nもしくはその名前のファイルは存在しません";

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file's lines without line-end characters.
QStringList fileLines(const std::string& path) {
    const std::vector<std::uint8_t> bytes = readBytes(path);
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()),
                                     static_cast<qsizetype>(bytes.size()));
    text.remove(QLatin1Char('\r'));
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A 4 x 2 frame of Cb Y0 Cr Y1 groups, with the RGB each pixel converts to, worked out by hand
// from the conversion formulas.
const std::vector<std::uint8_t> kSmallFrame = {
    128, 128, 128, 0,    // (128,128,128) (0,0,0)
    128, 255, 128, 16,   // (255,255,255) (16,16,16)
    54,  145, 34,  145,  // (13,237,13) twice: blue 13.9996 truncates to 13
    82,  49,  202, 49,   // (152,12,0) twice: green just above 12
};
const QRgb kSmallFramePixels[2][4] = {
    {qRgb(128, 128, 128), qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(16, 16, 16)},
    {qRgb(13, 237, 13), qRgb(13, 237, 13), qRgb(152, 12, 0), qRgb(152, 12, 0)},
};

}  // namespace

class Unit1Test : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void errorDisplayText_data();
    void errorDisplayText();
    void startState_data();
    void startState();
    void showFrame_data();
    void showFrame();
    void failedOpenKeepsPicture();
    void badSizeChangesNothing();
    void escapedExceptionIsShown();
    void ctrlXTogglesLockWithoutCutting();
    void shortcutsReachActionsFromSizeField_data();
    void shortcutsReachActionsFromSizeField();
    void saveWritesShownFrame();
    void saveTallFrameExactly_data();
    void saveTallFrameExactly();
    void saveUnavailableWithoutFrame();
    void saveFailureIsShown();
    void closeWritesSettings_data();
    void closeWritesSettings();
    void closeCreatesSettingsFolder();
    void closeRefused_data();
    void closeRefused();
    void captionShownExactly();
    void allocationFailureEndsProgram();
    void displayCopyFailureEndsProgram();
    void windowHasTheProgramsIcon();

  private:
    TForm1& makeForm();
    // Makes the window and shows it, without waiting for it to appear.
    TForm1& makeShownForm();
    // Writes the 4 x 2 frame to a file in the test folder and returns its path.
    std::string writeSmallFrame(const char* name = "frame.yuv");
    // Types the 4 x 2 frame's size and loads `file`.
    bool openSmallFrame(const std::string& file);
    // Loads a file the way the file-selection handlers do.
    bool open(const std::string& path);
    std::string path(const char* name) const { return dir_->filePath(name).toStdString(); }
    // Runs this program as a child in `childMode` and checks that it showed "NULL" alone and
    // ended with status 1 without writing the settings.
    void checkChildEndsWithNull(const char* childMode);

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Recorders> recorders_;
    std::unique_ptr<TForm1> form_;
    std::string settingsPath_;
};

void Unit1Test::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    recorders_ = std::make_unique<Recorders>();
    static_cast<tintora::TintoraApplication*>(qApp)->setMessages(&recorders_->messages);
    settingsPath_ = path("tintora.ini");
}

void Unit1Test::cleanup() {
    form_.reset();
    static_cast<tintora::TintoraApplication*>(qApp)->setMessages(nullptr);
    recorders_.reset();
    // Let the temporary folder be removed even where a test made it read-only.
    std::filesystem::permissions(dir_->path().toStdString(), std::filesystem::perms::owner_all);
    dir_.reset();
}

TForm1& Unit1Test::makeForm() {
    form_ =
        std::make_unique<TForm1>(recorders_->services(), settingsPath_, std::vector<std::string>{});
    return *form_;
}

TForm1& Unit1Test::makeShownForm() {
    TForm1& form = makeForm();
    form.show();
    return form;
}

std::string Unit1Test::writeSmallFrame(const char* name) {
    const std::string file = path(name);
    writeBytes(file, kSmallFrame);
    return file;
}

bool Unit1Test::openSmallFrame(const std::string& file) {
    form_->Edit_Width->setText("4");
    form_->Edit_Height->setText("2");
    return open(file);
}

bool Unit1Test::open(const std::string& file) {
    form_->CurrentFile = file;
    form_->setCaption(file);
    form_->guarded([this] { form_->FrameLoaded = form_->OpenFrame(); });
    return form_->FrameLoaded;
}

void Unit1Test::errorDisplayText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ends in a letter") << "abc"
                                      << "abc.";
    QTest::newRow("ends in Japanese") << "'abc' は整数ではありません"
                                      << "'abc' は整数ではありません.";
    QTest::newRow("ends in a slash") << "/tmp/"
                                     << "/tmp/.";
    QTest::newRow("ends in a dot") << "done."
                                   << "done.";
    QTest::newRow("ends in a hyphen") << "a-"
                                      << "a-";
    QTest::newRow("ends in a space") << "a "
                                     << "a ";
    QTest::newRow("empty") << ""
                           << "";
}

void Unit1Test::errorDisplayText() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdString(tintora::errorDisplayText(text.toStdString())), shown);
}

void Unit1Test::startState_data() {
    QTest::addColumn<QByteArray>("settings");  // empty: no settings file
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QSize>("outerSize");
    QTest::newRow("no settings file") << QByteArray() << "720"
                                      << "486" << QSize(720, 510);
    QTest::newRow("stored size") << QByteArray("[FORM]\nWIDTH=352\nHEIGHT=288\n") << "352"
                                 << "288" << QSize(352, 312);
}

void Unit1Test::startState() {
    QFETCH(QByteArray, settings);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QSize, outerSize);
    if (!settings.isEmpty()) {
        writeBytes(settingsPath_, std::vector<std::uint8_t>(settings.begin(), settings.end()));
    }
    TForm1& form = makeShownForm();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    QCOMPARE(form.windowTitle(), QStringLiteral("Tintora v2.2"));
    QCOMPARE(form.windowHandle()->title(), QStringLiteral("Tintora v2.2"));
    QCOMPARE(form.Edit_Width->text(), width);
    QCOMPARE(form.Edit_Height->text(), height);
    QCOMPARE(form.FrameWidth, width.toInt());
    QCOMPARE(form.FrameHeight, height.toInt());
    QVERIFY(form.Size1->isChecked());
    QVERIFY(form.Edit_Width->isEnabled());
    QVERIFY(form.Edit_Height->isEnabled());
    QCOMPARE(QApplication::focusWidget(), form.Edit_Width);
    QVERIFY(form.Image1->picture().isNull());
    QCOMPARE(form.FrameBuffer, nullptr);
    QVERIFY(!form.FrameLoaded);
    QVERIFY(!form.BMPS1->isEnabled());
    QVERIFY(form.acceptDrops());
    // Outer size: menu bar included (the offscreen platform draws no frame).
    QCOMPARE(form.frameGeometry().size(), outerSize);
    // The edit menu is never on the menu bar; the view menu follows the file menu, and the
    // playback menu the view menu.
    QCOMPARE(form.MainMenu1->actions().size(), 3);
    QCOMPARE(form.MainMenu1->actions().front()->text(), QStringLiteral("ファイル(&F)"));
    QCOMPARE(form.MainMenu1->actions()[1]->text(), QStringLiteral("表示(&V)"));
    QCOMPARE(form.MainMenu1->actions().back()->text(), QStringLiteral("再生(&L)"));
    QVERIFY(recorders_->log.empty());
}

void Unit1Test::showFrame_data() {
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<bool>("smallFrame");  // else an empty file: every pixel (255,120,255)
    QTest::newRow("4x2 frame of known pixels") << "4"
                                               << "2" << true;
    QTest::newRow("720x486 from an empty file") << "720"
                                                << "486" << false;
}

void Unit1Test::showFrame() {
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(bool, smallFrame);
    const std::string file = path("frame.yuv");
    writeBytes(file, smallFrame ? kSmallFrame : std::vector<std::uint8_t>{});
    TForm1& form = makeShownForm();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Edit_Width->setText(width);
    form.Edit_Height->setText(height);

    QVERIFY(open(file));
    QVERIFY(recorders_->log.empty());

    const int w = width.toInt();
    const int h = height.toInt();
    QTRY_COMPARE(form.centralWidget()->size(), QSize(w, 24 + h));
    QCOMPARE(form.centralWidget()->geometry().top(), form.MainMenu1->geometry().bottom() + 1);
    QCOMPARE(form.Image1->geometry(), QRect(0, 24, w, h));
    const QImage picture = form.Image1->picture();
    QCOMPARE(picture.size(), QSize(w, h));
    // What is painted on screen, not only the copy kept.
    const QImage painted = form.Image1->grab().toImage();
    for (int y = 0; y < h; y += smallFrame ? 1 : h - 1) {
        for (int x = 0; x < w; x += smallFrame ? 1 : w - 1) {
            const QRgb expected = smallFrame ? kSmallFramePixels[y][x] : qRgb(255, 120, 255);
            QCOMPARE(picture.pixel(x, y), expected);
            QCOMPARE(painted.pixel(x, y), expected);
        }
    }
    QVERIFY(!form.Size1->isChecked());
    QVERIFY(!form.Edit_Width->isEnabled());
    QVERIFY(!form.Edit_Height->isEnabled());
    QVERIFY(form.BMPS1->isEnabled());
    // With the fields locked, keys go to the window itself.
    QCOMPARE(QApplication::focusWidget(), &form);
}

void Unit1Test::failedOpenKeepsPicture() {
    const std::string good = writeSmallFrame("good.yuv");
    TForm1& form = makeShownForm();
    QVERIFY(openSmallFrame(good));
    const QImage shown = form.Image1->picture();

    const std::string missing = path("missing.yuv");
    QVERIFY(!open(missing));
    QCOMPARE(recorders_->log, tintora::testing::EventLog{std::string("message:") + kOpenFailed});
    QCOMPARE(form.FrameBuffer, nullptr);
    QVERIFY(!form.BMPS1->isEnabled());
    QCOMPARE(form.Image1->picture(), shown);
    QCOMPARE(form.windowHandle()->title(), QString::fromStdString(missing));
    QVERIFY(!form.Size1->isChecked());
    QVERIFY(!form.Edit_Width->isEnabled());

    // The next load makes a new buffer and shows the frame again.
    QVERIFY(openSmallFrame(good));
    QVERIFY(form.FrameBuffer != nullptr);
    QVERIFY(form.BMPS1->isEnabled());
    QCOMPARE(recorders_->log.size(), 1u);
}

void Unit1Test::badSizeChangesNothing() {
    const std::string file = writeSmallFrame();
    TForm1& form = makeShownForm();
    form.Edit_Width->setText("abc");

    QVERIFY(!open(file));
    QCOMPARE(recorders_->log, tintora::testing::EventLog{"error:'abc' は整数ではありません."});
    QCOMPARE(form.FrameBuffer, nullptr);
    QCOMPARE(form.FrameWidth, 720);
    QVERIFY(form.Image1->picture().isNull());
    QVERIFY(form.Size1->isChecked());
    QVERIFY(form.Edit_Width->isEnabled());
    QVERIFY(!form.BMPS1->isEnabled());
}

void Unit1Test::escapedExceptionIsShown() {
    // An exception that leaves an event handler reaches the error display and the loop goes on.
    TForm1& form = makeForm();
    QMetaObject::invokeMethod(
        &form, [] { throw tintora::Error(tintora::ErrorKind::CannotCreateFile, {"x"}); },
        Qt::QueuedConnection);
    QTRY_COMPARE(recorders_->messages.errors,
                 std::vector<std::string>{"ファイル x を作成できません."});
}

void Unit1Test::ctrlXTogglesLockWithoutCutting() {
    TForm1& form = makeShownForm();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Edit_Width->setFocus();
    form.Edit_Width->selectAll();

    QTest::keyClick(form.Edit_Width, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(!form.Size1->isChecked());
    QVERIFY(!form.Edit_Width->isEnabled());
    QVERIFY(!form.Edit_Height->isEnabled());
    QCOMPARE(form.Edit_Width->text(), QStringLiteral("720"));
    QCOMPARE(QApplication::focusWidget(), &form);

    QTest::keyClick(&form, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(form.Size1->isChecked());
    QVERIFY(form.Edit_Width->isEnabled());
    QVERIFY(form.Edit_Height->isEnabled());

    form.Edit_Height->setFocus();
    form.Edit_Height->selectAll();
    QTest::keyClick(form.Edit_Height, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(!form.Size1->isChecked());
    QCOMPARE(form.Edit_Height->text(), QStringLiteral("486"));
    QCOMPARE(QApplication::clipboard()->text(), QString());
}

void Unit1Test::shortcutsReachActionsFromSizeField_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Ctrl+O") << int(Qt::Key_O);
    QTest::newRow("Ctrl+S") << int(Qt::Key_S);
}

void Unit1Test::shortcutsReachActionsFromSizeField() {
    QFETCH(int, key);
    const std::string file = writeSmallFrame();
    TForm1& form = makeShownForm();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(openSmallFrame(file));
    form.Size1->trigger();  // unlock, so a size field can take the focus again
    QVERIFY(form.Edit_Width->isEnabled());
    form.Edit_Width->setFocus();
    QCOMPARE(QApplication::focusWidget(), form.Edit_Width);

    QAction* action = key == Qt::Key_O ? form.Open1 : form.BMPS1;
    QSignalSpy triggered(action, &QAction::triggered);
    QTest::keyClick(form.Edit_Width, static_cast<Qt::Key>(key), Qt::ControlModifier);
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(form.Edit_Width->text(), QStringLiteral("4"));
}

void Unit1Test::saveWritesShownFrame() {
    const std::string file = writeSmallFrame();
    TForm1& form = makeShownForm();
    QVERIFY(openSmallFrame(file));

    // A cancelled dialog writes nothing.
    form.BMPS1->trigger();
    QCOMPARE(recorders_->saveDialog.runs, 1);

    // Any name gets BMP data, with no suffix added.
    const std::string target = path("picture.ico");
    recorders_->saveDialog.answers.push_back(target);
    form.BMPS1->trigger();
    QCOMPARE(recorders_->saveDialog.runs, 2);
    QVERIFY(recorders_->log.empty());
    const std::vector<std::uint8_t> bmp = readBytes(target);
    // 54-byte header, then rows of 4 x 3 = 12 bytes (already a multiple of 4), bottom row first.
    QCOMPARE(bmp.size(), 54u + 12u * 2u);
    QCOMPARE(bmp[0], std::uint8_t('B'));
    QCOMPARE(bmp[1], std::uint8_t('M'));
    const std::vector<std::uint8_t> bottomRow(bmp.begin() + 54, bmp.begin() + 66);
    const std::vector<std::uint8_t> expectedBottom = {13, 237, 13,  13, 237, 13,
                                                      0,  12,  152, 0,  12,  152};
    QCOMPARE(bottomRow, expectedBottom);
    const std::vector<std::uint8_t> topRow(bmp.begin() + 66, bmp.end());
    const std::vector<std::uint8_t> expectedTop = {128, 128, 128, 0,  0,  0,
                                                   255, 255, 255, 16, 16, 16};
    QCOMPARE(topRow, expectedTop);
    QCOMPARE(std::filesystem::exists(path("picture.ico.bmp")), false);
}

void Unit1Test::saveTallFrameExactly_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // More rows than one gathered write of rows takes (1024).
    QTest::newRow("2 x 1100") << 2 << 1100;
    QTest::newRow("1920 x 1080") << 1920 << 1080;
}

void Unit1Test::saveTallFrameExactly() {
    QFETCH(int, width);
    QFETCH(int, height);
    // Neutral chroma (Cb = Cr = 128) turns each Y into the grey R = G = B = Y; Y = x + 3y (mod
    // 256) tells every row and column apart.
    const auto luma = [width](std::size_t pixel) {
        const std::size_t x = pixel % static_cast<std::size_t>(width);
        const std::size_t y = pixel / static_cast<std::size_t>(width);
        return static_cast<std::uint8_t>(x + 3 * y);
    };
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> file;
    for (std::size_t p = 0; p < pixels; p += 2) {
        file.insert(file.end(), {128, luma(p), 128, luma(p + 1)});
    }
    writeBytes(path("tall.yuv"), file);
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> expectedRows;
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t grey = luma(static_cast<std::size_t>(y) * width + x);
            expectedRows.insert(expectedRows.end(), {grey, grey, grey});
        }
        expectedRows.resize(expectedRows.size() + stride - static_cast<std::size_t>(width) * 3, 0);
    }

    TForm1& form = makeShownForm();
    form.Edit_Width->setText(QString::number(width));
    form.Edit_Height->setText(QString::number(height));
    QVERIFY(open(path("tall.yuv")));
    recorders_->saveDialog.answers.push_back(path("tall.bmp"));
    form.BMPS1->trigger();
    QVERIFY(recorders_->log.empty());
    const std::vector<std::uint8_t> bmp = readBytes(path("tall.bmp"));
    QCOMPARE(bmp.size(), 54 + stride * static_cast<std::size_t>(height));
    QCOMPARE(bmp[22] | bmp[23] << 8, height);
    QVERIFY(std::equal(bmp.begin() + 54, bmp.end(), expectedRows.begin(), expectedRows.end()));
}

void Unit1Test::saveUnavailableWithoutFrame() {
    TForm1& form = makeShownForm();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    recorders_->saveDialog.answers.push_back(path("never.bmp"));

    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    form.BMPS1->trigger();
    QCOMPARE(recorders_->saveDialog.runs, 0);
    QVERIFY(!std::filesystem::exists(path("never.bmp")));
    QVERIFY(recorders_->log.empty());
}

void Unit1Test::saveFailureIsShown() {
    const std::string file = writeSmallFrame();
    TForm1& form = makeShownForm();
    QVERIFY(openSmallFrame(file));

    const std::string target = path("no-such-folder/picture.bmp");
    recorders_->saveDialog.answers.push_back(target);
    form.BMPS1->trigger();
    QCOMPARE(recorders_->log,
             tintora::testing::EventLog{"error:ファイル " + target + " を作成できません."});
    QVERIFY(form.FrameBuffer != nullptr);
}

void Unit1Test::closeWritesSettings_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("close box") << false;
    QTest::newRow("exit menu item") << true;
}

void Unit1Test::closeWritesSettings() {
    QFETCH(bool, fromMenu);
    TForm1& form = makeShownForm();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A size typed but never loaded is what gets stored.
    form.Edit_Width->setText("352");

    if (fromMenu) {
        form.Exit1->trigger();
    } else {
        QVERIFY(form.close());
    }
    QVERIFY(!form.isVisible());
    QVERIFY(recorders_->log.empty());
    QCOMPARE(fileLines(settingsPath_),
             (QStringList{"[FORM]", "WIDTH=352", "HEIGHT=486", "[VIEW]", "ORDER=UYVY",
                          "MATRIX=FIXED", "RATE=FILE", "LOOP=0", "SCOPE=HIST", "ZEBRA=0"}));
    QCOMPARE(form.FrameBuffer, nullptr);
}

void Unit1Test::closeRefused_data() {
    QTest::addColumn<QString>("refusal");  // what stands in the way of writing
    QTest::addColumn<bool>("widthWritten");
    QTest::newRow("read-only folder") << "folder" << false;
    QTest::newRow("read-only file") << "file" << false;
    QTest::newRow("height not a number") << "height" << true;
}

void Unit1Test::closeCreatesSettingsFolder() {
    // A settings file in the user's config folder: the folder is made at close, not before.
    settingsPath_ = path("config/tintora/tintora.ini");
    TForm1& form = makeShownForm();
    QVERIFY(!std::filesystem::exists(path("config")));
    QVERIFY(form.close());
    QVERIFY(recorders_->log.empty());
    QCOMPARE(fileLines(settingsPath_),
             (QStringList{"[FORM]", "WIDTH=720", "HEIGHT=486", "[VIEW]", "ORDER=UYVY",
                          "MATRIX=FIXED", "RATE=FILE", "LOOP=0", "SCOPE=HIST", "ZEBRA=0"}));
}

void Unit1Test::closeRefused() {
    QFETCH(QString, refusal);
    QFETCH(bool, widthWritten);
    writeBytes(settingsPath_, {});
    TForm1& form = makeShownForm();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Edit_Width->setText("352");
    std::string expected = "error:" + settingsPath_ + " に書き込めません.";
    if (refusal == "folder") {
        ::chmod(dir_->path().toUtf8().constData(), 0555);
    } else if (refusal == "file") {
        ::chmod(settingsPath_.c_str(), 0444);
    } else {
        form.Edit_Height->setText("abc");
        expected = "error:'abc' は整数ではありません.";
    }

    QVERIFY(!form.close());
    QVERIFY(form.isVisible());
    QCOMPARE(recorders_->log, tintora::testing::EventLog{expected});
    QCOMPARE(fileLines(settingsPath_).contains("WIDTH=352"), widthWritten);
    ::chmod(dir_->path().toUtf8().constData(), 0755);
    ::chmod(settingsPath_.c_str(), 0644);
}

void Unit1Test::captionShownExactly() {
    // Qt would take "[*]" in a title for its modified-marker and drop it.
    TForm1& form = makeShownForm();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.setCaption("/tmp/take[*]1.yuv");
    QCOMPARE(form.windowHandle()->title(), QStringLiteral("/tmp/take[*]1.yuv"));
}

void Unit1Test::checkChildEndsWithNull(const char* childMode) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromUtf8(childMode), dir_->path()});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 1);
    QCOMPARE(child.readAllStandardOutput(), QByteArray("message:NULL\n"));
    QVERIFY(!std::filesystem::exists(path("tintora.ini")));
}

void Unit1Test::allocationFailureEndsProgram() {
    // Run in a child process of this program, which ends there.
    checkChildEndsWithNull("--allocation-failure-child");
}

void Unit1Test::displayCopyFailureEndsProgram() {
    // The picture's copy for the screen cannot be had: as for the frame buffer, "NULL" is shown
    // and the program ends with status 1, writing nothing, rather than showing no picture.
    checkChildEndsWithNull("--display-copy-failure-child");
}

void Unit1Test::windowHasTheProgramsIcon() {
    // Compiled in, so the window has it wherever the program runs from, at the sizes window
    // managers use (x11_icon_test reads them back from an X server).
    TForm1& form = makeForm();
    QVERIFY(!form.windowIcon().isNull());
    const QList<QSize> expected = {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}};
    QCOMPARE(form.windowIcon().availableSizes(), expected);
    QVERIFY(!form.windowIcon().pixmap(QSize(16, 16)).isNull());
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("tintora"));
}

namespace {

// Opens the small frame at the given size in a window of a child process, whose messages are
// printed and whose allocation failures end it as in the viewer; `beforeOpening` runs first.
int openSmallFrameInChild(const QString& folder, const char* width, const char* height,
                          const std::function<void()>& beforeOpening) {
    tintora::testing::PrintingMessages messages;
    tintora::installAllocationFailureHandler(messages);
    Recorders recorders;
    tintora::UiServices services{messages, recorders.beeper, recorders.openDialog,
                                 recorders.saveDialog};
    TForm1 form(services, (folder + "/tintora.ini").toStdString(), {});
    const std::string frame = (folder + "/frame.yuv").toStdString();
    writeBytes(frame, kSmallFrame);
    form.Edit_Width->setText(width);
    form.Edit_Height->setText(height);
    beforeOpening();
    form.CurrentFile = frame;
    form.guarded([&form] { form.FrameLoaded = form.OpenFrame(); });
    form.close();
    return 0;
}

// The child of displayCopyFailureEndsProgram: every image the picture asks for comes back null,
// as when its memory cannot be had.
int displayCopyFailureChild(const QString& folder) {
    tintora::PictureWidget::setImageAllocator([](const QSize&) { return QImage(); });
    return openSmallFrameInChild(folder, "4", "2", [] {});
}

// The child of allocationFailureEndsProgram: a window asked for a frame of 20000 x 20000 pixels
// (1.2 GB) with the address space capped well below that, then closed.
int allocationFailureChild(const QString& folder) {
    return openSmallFrameInChild(folder, "20000", "20000", [] {
        long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) {
                pages = 0;
            }
            std::fclose(statm);
        }
        const rlim_t limit = static_cast<rlim_t>(pages) * 4096 + (256u << 20);
        const rlimit cap{limit, limit};
        setrlimit(RLIMIT_AS, &cap);
    });
}

}  // namespace

int main(int argc, char** argv) {
    tintora::TintoraApplication application(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--allocation-failure-child") {
        return allocationFailureChild(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 3 && std::string(argv[1]) == "--display-copy-failure-child") {
        return displayCopyFailureChild(QString::fromLocal8Bit(argv[2]));
    }
    Unit1Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "unit1_test.moc"
