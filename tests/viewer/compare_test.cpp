// Tests of comparing the file on show with a reference file in the window: the PSNR label as
// frames and files change, the flip to the reference and to the difference picture read back
// from the picture, zoom and scroll kept, stopping, a reference that cannot be opened, saving,
// and the loupe's line for the reference.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "viewer/loupe_window.h"
#include "window_fixture.h"

using tintora::TForm1;
using tintora::testing::Bytes;
using tintora::testing::readBytes;
using tintora::testing::WindowFixture;
using tintora::testing::writeBytes;

namespace {

// Grey 2 x 1 frames (Cb = Cr = 128, so R = G = B = Y). The file a.yuv holds three frames of Y 10,
// 20 and 30; the reference the same but for the first Y of frame 2, 21. b.yuv, next in the
// folder, holds one frame of Y 40.
const Bytes kFile = {128, 10, 128, 10, 128, 20, 128, 20, 128, 30, 128, 30};
const Bytes kReference = {128, 10, 128, 10, 128, 21, 128, 20, 128, 30, 128, 30};
const Bytes kNext = {128, 40, 128, 40};

// Frame 2: one Y of two 1 off, MSE 1 / 2: 10 log10(130050) = 51.14. b.yuv against frame 1 of the
// reference: both Y 30 off, MSE 900: 10 log10(65025 / 900) = 18.59; b.yuv holds one frame, the
// reference three.
const char* const kEqual = "PSNR Y=inf Cb=inf Cr=inf";
const char* const kOneOff = "PSNR Y=51.14 Cb=inf Cr=inf";
const char* const kNextAgainstFirst = "PSNR Y=18.59 Cb=inf Cr=inf  参照の長さが合いません";
const char* const kNoFrame = "PSNR 参照にフレームがありません";
const char* const kEqualLengthsDiffer = "PSNR Y=inf Cb=inf Cr=inf  参照の長さが合いません";

constexpr const char* kOpenFailedMessage =
    "ファイルを開くことが出来ませんでした\nもしくはその名前のファイルは存在しません";

}  // namespace

class CompareTest : public WindowFixture {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void psnrFollowsTheFrameOnShow();
    void keysFlipThePicture_data();
    void keysFlipThePicture();
    void flipKeepsZoomAndScroll();
    void steppingToTheNextFileKeepsTheReference();
    void mismatchedReferenceIsFlagged_data();
    void mismatchedReferenceIsFlagged();
    void keysBeepWhereTheReferenceHoldsNoFrame();
    void stoppingDropsTheReference();
    void referenceThatCannotBeOpenedChangesNothing();
    void saveTakesTheFilesOwnFrame();
    void loupeAddsTheReferencesPixel();
    void lumaAloneComparesY();

  private:
    // Writes the files, makes and shows the window and opens a.yuv at w x h.
    TForm1& showAndOpen(int width = 2, int height = 1);
    // Chooses `name` in the dialog of 比較する画像を開く.
    void openReference(const std::string& name) {
        recorders_->openDialog.answers.push_back(name);
        form_->reference().openItem()->trigger();
    }
    QString psnrText() const {
        const QLabel* label = form_->reference().psnrLabel();
        return label->isVisible() ? label->text() : QString();
    }
    QString shownText() const {
        const QLabel* label = form_->reference().shownLabel();
        return label->isVisible() ? label->text() : QString();
    }
    // A pixel of the picture on show (opaque).
    QRgb shownPixel(int x, int y) const { return form_->Image1->picture().pixel(x, y); }
};

void CompareTest::init() {
    QVERIFY(setUpWindowTest(true));
}

void CompareTest::cleanup() {
    tearDownWindowTest();
}

TForm1& CompareTest::showAndOpen(int width, int height) {
    writeBytes(path("a.yuv"), kFile);
    writeBytes(path("b.yuv"), kNext);
    writeBytes(path("ref.yuv"), kReference);
    showWithSize(width, height);
    openByDialog(path("a.yuv"));
    return *form_;
}

void CompareTest::psnrFollowsTheFrameOnShow() {
    TForm1& form = showAndOpen();
    QCOMPARE(form.reference().openItem()->text(), QStringLiteral("比較する画像を開く(&R)..."));
    QCOMPARE(form.reference().openItem()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    QCOMPARE(form.reference().stopItem()->text(), QStringLiteral("比較をやめる(&E)"));
    QVERIFY(!form.reference().stopItem()->isEnabled());
    QCOMPARE(psnrText(), QString());

    openReference(path("ref.yuv"));
    // The dialog starts at the file on show.
    QCOMPARE(recorders_->openDialog.starts.back(), path("a.yuv"));
    QCOMPARE(psnrText(), QString::fromUtf8(kEqual));
    QVERIFY(form.reference().stopItem()->isEnabled());
    // After the frame labels of the strip: a row below them beside so narrow a frame.
    QVERIFY(form.reference().psnrLabel()->y() > form.sequence().frameLabel()->y());
    QCOMPARE(form.windowTitle(), QString::fromStdString(path("a.yuv")));

    press(Qt::Key_Right);
    QCOMPARE(psnrText(), QString::fromUtf8(kOneOff));
    press(Qt::Key_End);
    QCOMPARE(psnrText(), QString::fromUtf8(kEqual));
    QCOMPARE(form.windowTitle(), QString::fromStdString(path("a.yuv")));
    QVERIFY(recorders_->log.empty());
}

void CompareTest::keysFlipThePicture_data() {
    QTest::addColumn<QList<int>>("keys");  // pressed on frame 2, the file's frame on show
    QTest::addColumn<QRgb>("first");       // the first pixel then on show; the second is grey
    QTest::addColumn<QRgb>("second");
    QTest::addColumn<QString>("label");
    // The file's pixels are 20, 20; the reference's 21, 20; their difference 128 + 4 x (20 - 21)
    // = 124, and 128.
    const QRgb file = qRgb(20, 20, 20), reference = qRgb(21, 21, 21),
               difference = qRgb(124, 124, 124), fileSecond = qRgb(20, 20, 20),
               differenceSecond = qRgb(128, 128, 128);
    const int r = Qt::Key_R, d = Qt::Key_D;
    QTest::newRow("R shows the reference") << QList<int>{r} << reference << fileSecond << "参照";
    QTest::newRow("R again shows the file") << QList<int>{r, r} << file << fileSecond << "";
    QTest::newRow("D shows the difference")
        << QList<int>{d} << difference << differenceSecond << "差分";
    QTest::newRow("D again shows the file") << QList<int>{d, d} << file << fileSecond << "";
    QTest::newRow("D after R") << QList<int>{r, d} << difference << differenceSecond << "差分";
    QTest::newRow("R after D") << QList<int>{d, r} << reference << fileSecond << "参照";
    // Frame 1's difference (128, 128) was shown and hidden before the step to frame 2.
    QTest::newRow("D after a step with the difference hidden")
        << QList<int>{Qt::Key_Left, d, d, Qt::Key_Right, d} << difference << differenceSecond
        << "差分";
}

void CompareTest::keysFlipThePicture() {
    QFETCH(QList<int>, keys);
    QFETCH(QRgb, first);
    QFETCH(QRgb, second);
    QFETCH(QString, label);
    TForm1& form = showAndOpen();
    openReference(path("ref.yuv"));
    press(Qt::Key_Right);
    for (int key : keys) {
        press(static_cast<Qt::Key>(key));
    }
    QCOMPARE(shownPixel(0, 0), first);
    QCOMPARE(shownPixel(1, 0), second);
    QCOMPARE(shownText(), label);
    // The frame and its PSNR stay those of the file's frame 2, under the file's name.
    QCOMPARE(psnrText(), QString::fromUtf8(kOneOff));
    QCOMPARE(form.sequence().frameLabel()->text(), QStringLiteral("フレーム 2/3"));
    QCOMPARE(form.windowTitle(), QString::fromStdString(path("a.yuv")));
}

void CompareTest::flipKeepsZoomAndScroll() {
    // 200 x 150 grey frames, magnified 8 times: 1600 x 1200, more than the 1024 x 768 screen.
    TForm1& form = showAndOpen(200, 150);
    writeBytes(path("big.yuv"), Bytes(200 * 150 * 2, 128));
    writeBytes(path("big-ref.yuv"), Bytes(200 * 150 * 2, 100));
    recorders_->openDialog.answers.push_back(path("big.yuv"));
    form.Open1->trigger();
    openReference(path("big-ref.yuv"));
    for (int i = 0; i < 5; ++i) {  // 2, 3, 4, 6, 8
        form.ZoomIn1->trigger();
    }
    const auto zoom = form.Image1->zoom();
    QCOMPARE(zoom.factor, 8);
    form.Image1->setScrollPosition(QPoint(300, 200));
    const QPoint scroll = form.Image1->scrollPosition();
    QVERIFY(scroll != QPoint(0, 0));
    const QSize window = form.size();

    for (Qt::Key key : {Qt::Key_R, Qt::Key_D, Qt::Key_D}) {
        press(key);
        QVERIFY(form.Image1->zoom() == zoom);
        QCOMPARE(form.Image1->scrollPosition(), scroll);
        QCOMPARE(form.size(), window);
    }
    QCOMPARE(shownPixel(0, 0), qRgb(128, 128, 128));
}

void CompareTest::steppingToTheNextFileKeepsTheReference() {
    TForm1& form = showAndOpen();
    openReference(path("ref.yuv"));
    press(Qt::Key_D);
    press(Qt::Key_Space);
    QCOMPARE(form.CurrentFile, path("b.yuv"));
    QVERIFY(form.reference().active());
    QCOMPARE(psnrText(), QString::fromUtf8(kNextAgainstFirst));
    // Still the difference, now of b.yuv's frame: 128 + 4 x (40 - 10) = 248.
    QCOMPARE(shownText(), QStringLiteral("差分"));
    QCOMPARE(shownPixel(0, 0), qRgb(248, 248, 248));
    press(Qt::Key_D);
    QCOMPARE(shownPixel(0, 0), qRgb(40, 40, 40));
}

void CompareTest::mismatchedReferenceIsFlagged_data() {
    QTest::addColumn<Bytes>("reference");
    QTest::addColumn<QString>("first");  // the PSNR label on frame 1 of a.yuv
    QTest::addColumn<QString>("last");   // and on frame 3
    const Bytes threeAndAHalf = {128, 10, 128, 10, 128, 21, 128, 20, 128, 30, 128, 30, 128, 30};
    const Bytes four = {128, 10, 128, 10, 128, 21, 128, 20, 128, 30, 128, 30, 128, 40, 128, 40};
    QTest::newRow("three frames, as the file") << kReference << kEqual << kEqual;
    QTest::newRow("one frame") << Bytes{128, 10, 128, 10} << kEqualLengthsDiffer << kNoFrame;
    // Frame 3 starts within the reference and is compared, its missing Cr and Y read as 255:
    // Y MSE 225 x 225 / 2 gives 10 log10(65025 / 25312.5) = 4.10, Cr 10 log10(65025 / 16129) =
    // 6.05.
    QTest::newRow("not a whole number of frames")
        << Bytes{128, 10, 128, 10, 128, 21, 128, 20, 128, 30} << kEqualLengthsDiffer
        << "PSNR Y=4.10 Cb=inf Cr=6.05  参照の長さが合いません";
    QTest::newRow("a half frame more")
        << threeAndAHalf << kEqualLengthsDiffer << kEqualLengthsDiffer;
    QTest::newRow("a frame more") << four << kEqualLengthsDiffer << kEqualLengthsDiffer;
    QTest::newRow("empty") << Bytes{} << kNoFrame << kNoFrame;
}

// The PSNR label says when the reference holds no frame to compare, and when its length is not
// that of the file at the size on show.
void CompareTest::mismatchedReferenceIsFlagged() {
    QFETCH(Bytes, reference);
    QFETCH(QString, first);
    QFETCH(QString, last);
    showAndOpen();
    writeBytes(path("other.yuv"), reference);
    openReference(path("other.yuv"));
    QCOMPARE(psnrText(), first);
    press(Qt::Key_End);
    QCOMPARE(psnrText(), last);
    QVERIFY(recorders_->log.empty());
}

// Where the reference holds no frame, the file's own frame is on show, R and D beep without
// flipping, and the loupe has no line for the reference.
void CompareTest::keysBeepWhereTheReferenceHoldsNoFrame() {
    TForm1& form = showAndOpen();
    writeBytes(path("short.yuv"), {128, 11, 128, 11});
    openReference(path("short.yuv"));
    form.Loupe1->trigger();
    press(Qt::Key_R);
    QCOMPARE(shownPixel(0, 0), qRgb(11, 11, 11));
    QCOMPARE(shownText(), QStringLiteral("参照"));

    press(Qt::Key_Right);
    QCOMPARE(psnrText(), QString::fromUtf8(kNoFrame));
    QCOMPARE(shownText(), QString());
    QCOMPARE(shownPixel(0, 0), qRgb(20, 20, 20));
    QVERIFY(!form.loupe()->referenceLabel()->isVisible());
    for (Qt::Key key : {Qt::Key_R, Qt::Key_D}) {
        press(key);
        QCOMPARE(shownPixel(0, 0), qRgb(20, 20, 20));
        QCOMPARE(shownText(), QString());
    }
    QCOMPARE(recorders_->log, (tintora::testing::EventLog{"beep", "beep"}));

    // Both Y 1 off: 10 log10(65025) = 48.13.
    press(Qt::Key_Left);
    QCOMPARE(psnrText(), QStringLiteral("PSNR Y=48.13 Cb=inf Cr=inf  参照の長さが合いません"));
    QVERIFY(form.loupe()->referenceLabel()->isVisible());
    press(Qt::Key_D);
    QCOMPARE(shownText(), QStringLiteral("差分"));
}

void CompareTest::stoppingDropsTheReference() {
    TForm1& form = showAndOpen();
    openReference(path("ref.yuv"));
    press(Qt::Key_Right);
    press(Qt::Key_R);
    form.reference().stopItem()->trigger();
    QVERIFY(!form.reference().active());
    QVERIFY(!form.reference().stopItem()->isEnabled());
    QCOMPARE(psnrText(), QString());
    QCOMPARE(shownText(), QString());
    QCOMPARE(shownPixel(0, 0), qRgb(20, 20, 20));
    // Without a reference the keys change nothing.
    press(Qt::Key_R);
    press(Qt::Key_D);
    QCOMPARE(shownPixel(0, 0), qRgb(20, 20, 20));
    QCOMPARE(shownText(), QString());
}

void CompareTest::referenceThatCannotBeOpenedChangesNothing() {
    TForm1& form = showAndOpen();
    openReference(path("ref.yuv"));
    press(Qt::Key_Right);
    press(Qt::Key_R);
    // The dialog takes a typed name of a file that does not exist, or a folder.
    for (const std::string& name : {path("missing.yuv"), dir_->path().toStdString()}) {
        recorders_->log.clear();
        openReference(name);
        QCOMPARE(recorders_->log,
                 tintora::testing::EventLog{std::string("message:") + kOpenFailedMessage});
        QVERIFY(form.reference().active());
        QCOMPARE(form.reference().frame().fileName(), path("ref.yuv"));
        QCOMPARE(psnrText(), QString::fromUtf8(kOneOff));
        QCOMPARE(shownText(), QStringLiteral("参照"));
        QCOMPARE(shownPixel(0, 0), qRgb(21, 21, 21));
    }
    // Cancelling the dialog changes nothing either.
    recorders_->log.clear();
    form.reference().openItem()->trigger();
    QVERIFY(recorders_->log.empty());
    QCOMPARE(psnrText(), QString::fromUtf8(kOneOff));
}

void CompareTest::saveTakesTheFilesOwnFrame() {
    TForm1& form = showAndOpen();
    openReference(path("ref.yuv"));
    press(Qt::Key_Right);
    for (Qt::Key key : {Qt::Key_R, Qt::Key_D}) {
        press(key);
        recorders_->saveDialog.answers.push_back(path("saved.bmp"));
        QTest::keyClick(form.windowHandle(), Qt::Key_S, Qt::ControlModifier);
        const Bytes saved = readBytes(path("saved.bmp"));
        QCOMPARE(saved.size(), std::size_t{62});
        // One row of two pixels, B, G, R each, and two bytes of padding.
        QCOMPARE(Bytes(saved.begin() + 54, saved.end()), (Bytes{20, 20, 20, 20, 20, 20, 0, 0}));
    }
}

void CompareTest::loupeAddsTheReferencesPixel() {
    TForm1& form = showAndOpen();
    form.Loupe1->trigger();
    QVERIFY(form.loupe() != nullptr);
    QVERIFY(!form.loupe()->referenceLabel()->isVisible());
    openReference(path("ref.yuv"));
    press(Qt::Key_Right);
    // The top-left pixel until the mouse has been over the picture.
    QCOMPARE(form.loupe()->textLabel()->text(),
             QStringLiteral("(0, 0)  Y=20 Cb=128 Cr=128  R=20 G=20 B=20"));
    QVERIFY(form.loupe()->referenceLabel()->isVisible());
    QCOMPARE(form.loupe()->referenceLabel()->text(),
             QStringLiteral("参照 (0, 0)  Y=21 Cb=128 Cr=128  R=21 G=21 B=21"));
    form.reference().stopItem()->trigger();
    QVERIFY(!form.loupe()->referenceLabel()->isVisible());
}

// A Y800 file has no chroma to compare: the label gives Y alone. 2 x 1 frames, one Y 1 off:
// MSE 1 / 2 gives 51.14.
void CompareTest::lumaAloneComparesY() {
    writeBytes(path("grey.yuv"), {10, 20});
    writeBytes(path("other.yuv"), {10, 21});
    showWithSize(2, 1, "[VIEW]\nORDER=Y800\n");
    openByDialog(path("grey.yuv"));
    openReference(path("other.yuv"));
    QCOMPARE(psnrText(), QStringLiteral("PSNR Y=51.14"));
    press(Qt::Key_R);
    QCOMPARE(shownPixel(1, 0), qRgb(21, 21, 21));
    QVERIFY(recorders_->log.empty());
}

int main(int argc, char** argv) {
    tintora::TintoraApplication application(argc, argv);
    CompareTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "compare_test.moc"
