// Tests of the zebra over pixels out of nominal range: its view menu item and setting, the stripes
// as painted at 1:1, magnified and reduced (grabbed, and in the window's backing store), the true
// colours kept for the loupe and the saved picture, and the stripes following the frame on show
// through steps, format and matrix changes, the reference flip and playback.
#include <QAction>
#include <QBackingStore>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "picture/bitmap.h"
#include "viewer/colour_matrix_view.h"
#include "viewer/frame_sequence_view.h"
#include "viewer/loupe_window.h"
#include "viewer/playback_view.h"
#include "viewer/reference_view.h"
#include "viewer/scope_view.h"
#include "window_fixture.h"

using tintora::ColourMatrixId;
using tintora::LoupeWindow;
using tintora::PixelOrder;
using tintora::TForm1;
using tintora::testing::Bytes;
using tintora::testing::readBytes;
using tintora::testing::WindowFixture;
using tintora::testing::writeBytes;

namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 8;

// A 16 x 8 UYVY frame of Cb = Cr = 128, Y as `luma` gives it for each pixel; `cb` may change the
// Cb of the group of pixels (2gx, y) and (2gx + 1, y).
Bytes uyvyFrame(
    const std::function<int(int, int)>& luma,
    const std::function<int(int, int)>& cb = [](int, int) { return 128; }) {
    Bytes bytes;
    for (int y = 0; y < kHeight; ++y) {
        for (int gx = 0; gx < kWidth / 2; ++gx) {
            bytes.push_back(static_cast<std::uint8_t>(cb(gx, y)));
            bytes.push_back(static_cast<std::uint8_t>(luma(2 * gx, y)));
            bytes.push_back(128);
            bytes.push_back(static_cast<std::uint8_t>(luma(2 * gx + 1, y)));
        }
    }
    return bytes;
}

// The frame with its pixels out of range: Y 250 over x 4..11, y 2..5, and Y 5 at (13, 7), the rest
// Y 128. Under the fixed coefficients a grey of Cb = Cr = 128 shows as R = G = B = Y.
int blockLuma(int x, int y) {
    if (x >= 4 && x <= 11 && y >= 2 && y <= 5) {
        return 250;
    }
    return x == 13 && y == 7 ? 5 : 128;
}
const Bytes kBlockFrame = uyvyFrame(blockLuma);
// Its pixels out of range, a digit for each, rows separated by '/'.
const QString kBlockMask =
    "0000000000000000/0000000000000000/0000111111110000/0000111111110000/"
    "0000111111110000/0000111111110000/0000000000000000/0000000000000100";

// A second frame: Cb 0 in the first group of each row, pixels (0, y) and (1, y); Y 128 throughout.
const Bytes kChromaFrame =
    uyvyFrame([](int, int) { return 128; }, [](int gx, int) { return gx == 0 ? 0 : 128; });
const QString kChromaMask =
    "1100000000000000/1100000000000000/1100000000000000/1100000000000000/"
    "1100000000000000/1100000000000000/1100000000000000/1100000000000000";

// A reference frame: Y 0 over the whole top row.
const Bytes kTopRowFrame = uyvyFrame([](int, int y) { return y == 0 ? 0 : 128; });
const QString kTopRowMask =
    "1111111111111111/0000000000000000/0000000000000000/0000000000000000/"
    "0000000000000000/0000000000000000/0000000000000000/0000000000000000";

const QString kNoMask =
    "0000000000000000/0000000000000000/0000000000000000/0000000000000000/"
    "0000000000000000/0000000000000000/0000000000000000/0000000000000000";

QRgb grey(int value) {
    return qRgb(value, value, value);
}

// The stripe at shown pixel (x, y): four pixels wide along x + y, black first.
QRgb stripe(int x, int y) {
    return (x + y) / 4 % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
}

QStringList fileLines(const std::string& path) {
    const Bytes bytes = readBytes(path);
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qsizetype>(bytes.size()))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void moveMouse(QWidget* target, QPoint at) {
    QMouseEvent event(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

}  // namespace

class ZebraTest : public WindowFixture {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void menuItemAfterTheLoupe();
    void setting_data();
    void setting();
    void stripesAtEachZoom_data();
    void stripesAtEachZoom();
    void stripesMeetAcrossScrolling();
    void loupeAndSavedPictureKeepTrueColours();
    void followsTheFrameOnShow();
    void followsPlayback();

  private:
    // Shows the window with the zebra on and opens `bytes` as a 16 x 8 UYVY file.
    TForm1& showAndOpen(const Bytes& bytes);
    // Which shown pixels of the 16 x 8 picture at 1:1 carry their stripe, as painted: a digit for
    // each, rows separated by '/'.
    QString stripedPixels() const;
};

void ZebraTest::init() {
    QVERIFY(setUpWindowTest());
}

void ZebraTest::cleanup() {
    tearDownWindowTest();
}

TForm1& ZebraTest::showAndOpen(const Bytes& bytes) {
    TForm1& form = showWithSize(kWidth, kHeight, "[VIEW]\nZEBRA=1\n");
    writeBytes(path("frame.yuv"), bytes);
    openByDialog(path("frame.yuv"));
    return form;
}

QString ZebraTest::stripedPixels() const {
    const QImage painted = form_->Image1->viewport()->grab().toImage();
    QString text;
    for (int y = 0; y < kHeight; ++y) {
        if (y > 0) {
            text += QLatin1Char('/');
        }
        for (int x = 0; x < kWidth; ++x) {
            text += painted.pixel(x, y) == stripe(x, y) ? QLatin1Char('1') : QLatin1Char('0');
        }
    }
    return text;
}

// "範囲外を表示(&Z)" follows "ルーペ(&L)" and the scope's item, checkable and unchecked.
void ZebraTest::menuItemAfterTheLoupe() {
    TForm1& form = showWithSize(2, 1);
    const QList<QAction*> items = form.View1->actions();
    const qsizetype loupe = items.indexOf(form.Loupe1);
    QVERIFY(loupe >= 0);
    QCOMPARE(items.value(loupe + 1), form.scope().item());
    QCOMPARE(items.value(loupe + 2), form.Zebra1);
    QCOMPARE(form.Zebra1->text(), QStringLiteral("範囲外を表示(&Z)"));
    QVERIFY(form.Zebra1->isCheckable());
    QVERIFY(!form.Zebra1->isChecked());
}

void ZebraTest::setting_data() {
    QTest::addColumn<QString>("stored");  // ZEBRA's line in [VIEW], if any
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("click");  // the item chosen once before closing
    QTest::addColumn<QString>("written");
    QTest::newRow("missing") << "" << false << false << "0";
    QTest::newRow("1") << "ZEBRA=1\n" << true << false << "1";
    QTest::newRow("0") << "ZEBRA=0\n" << false << false << "0";
    QTest::newRow("anything else is off") << "ZEBRA=yes\n" << false << false << "0";
    QTest::newRow("turned on") << "ZEBRA=0\n" << false << true << "1";
    QTest::newRow("turned off") << "ZEBRA=1\n" << true << true << "0";
}

// ZEBRA is read into the item at start and written at close, after the other keys of [VIEW].
void ZebraTest::setting() {
    QFETCH(QString, stored);
    QFETCH(bool, on);
    QFETCH(bool, click);
    QFETCH(QString, written);
    TForm1& form = showWithSize(
        2, 1,
        "[VIEW]\nORDER=UYVY\nMATRIX=FIXED\nRATE=FILE\nLOOP=0\nSCOPE=HIST\n" + stored.toStdString());
    QCOMPARE(form.Zebra1->isChecked(), on);
    if (click) {
        form.Zebra1->trigger();
    }
    QVERIFY(form.close());
    const QStringList lines = fileLines(path("tintora.ini"));
    const qsizetype view = lines.indexOf(QStringLiteral("[VIEW]"));
    QVERIFY(view >= 0);
    QCOMPARE(lines.mid(view + 1).join(QLatin1Char(',')),
             "ORDER=UYVY,MATRIX=FIXED,RATE=FILE,LOOP=0,SCOPE=HIST,ZEBRA=" + written);
}

void ZebraTest::stripesAtEachZoom_data() {
    QTest::addColumn<int>("steps");  // from 1:1
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<std::vector<QRgb>>("pixels");
    const QStringList mask = kBlockMask.split(QLatin1Char('/'));
    const auto out = [&](int x, int y) { return mask[y][x] == QLatin1Char('1'); };
    // Magnified n times: every shown pixel of a frame pixel out of range carries its stripe, the
    // others the frame pixel's true colour.
    const auto magnified = [&](int n) {
        std::vector<QRgb> pixels;
        for (int y = 0; y < kHeight * n; ++y) {
            for (int x = 0; x < kWidth * n; ++x) {
                pixels.push_back(out(x / n, y / n) ? stripe(x, y) : grey(blockLuma(x / n, y / n)));
            }
        }
        return pixels;
    };
    QTest::newRow("1:1") << 0 << QSize(kWidth, kHeight) << magnified(1);
    QTest::newRow("200%") << 1 << QSize(2 * kWidth, 2 * kHeight) << magnified(2);
    QTest::newRow("300%") << 2 << QSize(3 * kWidth, 3 * kHeight) << magnified(3);
    // Reduced to 2 x 2 blocks: a block holding any pixel out of range is striped (the lone pixel
    // (13, 7) among them); the others are all grey 128, their mean.
    std::vector<QRgb> half;
    for (int y = 0; y < kHeight / 2; ++y) {
        for (int x = 0; x < kWidth / 2; ++x) {
            const bool any = out(2 * x, 2 * y) || out(2 * x + 1, 2 * y) || out(2 * x, 2 * y + 1) ||
                             out(2 * x + 1, 2 * y + 1);
            half.push_back(any ? stripe(x, y) : grey(128));
        }
    }
    QTest::newRow("50%") << -1 << QSize(kWidth / 2, kHeight / 2) << half;
}

void ZebraTest::stripesAtEachZoom() {
    QFETCH(int, steps);
    QFETCH(QSize, shown);
    QFETCH(std::vector<QRgb>, pixels);
    TForm1& form = showAndOpen(kBlockFrame);
    for (int i = 0; i < std::abs(steps); ++i) {
        (steps > 0 ? form.ZoomIn1 : form.ZoomOut1)->trigger();
    }
    QTRY_COMPARE(form.Image1->viewport()->size(), shown);
    const auto pixelsOf = [&](const QImage& image) {
        std::vector<QRgb> read;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                read.push_back(image.pixel(x, y));
            }
        }
        return read;
    };
    // Grabbed, and in the window's backing store, which the picture is written into directly.
    QCOMPARE(pixelsOf(form.Image1->viewport()->grab().toImage()), pixels);
    form.Image1->viewport()->repaint();
    const auto* store = dynamic_cast<QImage*>(form.backingStore()->paintDevice());
    QVERIFY(store != nullptr);
    const QPoint at = form.Image1->viewport()->mapTo(&form, QPoint(0, 0));
    QCOMPARE(pixelsOf(store->copy(QRect(at, shown))), pixels);
    QVERIFY(recorders_->log.empty());
}

// The stripes keep to the picture's own shown pixels: after a scroll, the part moved on screen and
// the part painted anew join up.
void ZebraTest::stripesMeetAcrossScrolling() {
    QWidget window;
    window.resize(40, 30);
    auto* widget = new tintora::PictureWidget(&window);
    widget->setRoom(QSize(40, 30));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A 64 x 64 frame of Y 0 throughout, every pixel out of range.
    const Bytes frame(64 * 64, 0);
    tintora::RangeMask mask;
    mask.measure(tintora::pixelFormat(PixelOrder::Y800), frame.data(), 64, 64);
    widget->swapZebraMask(mask);
    tintora::Bitmap bitmap(64, 64);
    for (int y = 0; y < 64; ++y) {
        std::fill_n(bitmap.row(y), 64 * 3, std::uint8_t{128});
    }
    widget->setPicture(bitmap);
    const QSize view = widget->viewport()->size();
    QVERIFY(view.width() < 64 && view.height() < 64);

    const auto* store = dynamic_cast<QImage*>(window.backingStore()->paintDevice());
    QVERIFY(store != nullptr);
    const auto painted = [&] {
        const QPoint at = widget->viewport()->mapTo(&window, QPoint(0, 0));
        const QPoint scroll = widget->scrollPosition();
        int wrong = 0;
        for (int y = 0; y < view.height(); ++y) {
            for (int x = 0; x < view.width(); ++x) {
                wrong +=
                    store->pixel(at.x() + x, at.y() + y) != stripe(scroll.x() + x, scroll.y() + y);
            }
        }
        return wrong;
    };
    QCOMPARE(painted(), 0);
    widget->setScrollPosition(QPoint(7, 5));
    QCOMPARE(widget->scrollPosition(), QPoint(7, 5));
    QTRY_COMPARE(painted(), 0);
}

// The stripes are only painted: the picture's copy, the loupe and the saved picture keep the
// frame's true colours.
void ZebraTest::loupeAndSavedPictureKeepTrueColours() {
    TForm1& form = showAndOpen(kBlockFrame);
    QCOMPARE(stripedPixels(), kBlockMask);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            QCOMPARE(form.Image1->picture().pixel(x, y), grey(blockLuma(x, y)));
        }
    }

    form.Loupe1->trigger();
    moveMouse(form.Image1->viewport(), QPoint(5, 3));
    QCOMPARE(form.loupe()->textLabel()->text(),
             QStringLiteral("(5, 3)  Y=250 Cb=128 Cr=128  R=250 G=250 B=250"));
    const QImage view = form.loupe()->view();
    constexpr int kSide = LoupeWindow::kMagnification;
    for (const QPoint& d : {QPoint(0, 0), QPoint(-1, -1), QPoint(2, 1)}) {
        const QRgb shown =
            view.pixel((5 + d.x()) * kSide + kSide / 2, (5 + d.y()) * kSide + kSide / 2);
        QCOMPARE(shown, grey(250));
    }

    recorders_->saveDialog.answers.push_back(path("saved.bmp"));
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(recorders_->saveDialog.runs, 1);
    const QImage saved(QString::fromStdString(path("saved.bmp")));
    QCOMPARE(saved.size(), QSize(kWidth, kHeight));
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            QCOMPARE(saved.pixel(x, y), grey(blockLuma(x, y)));
        }
    }
    QVERIFY(recorders_->log.empty());
}

// The stripes follow the frame on show: a step, another format, another matrix, the item turned
// off and on, and the reference's frame with R (its own pixels out of range) and the difference
// picture with D (none: its greys are no frame's samples).
void ZebraTest::followsTheFrameOnShow() {
    Bytes twoFrames = kBlockFrame;
    twoFrames.insert(twoFrames.end(), kChromaFrame.begin(), kChromaFrame.end());
    TForm1& form = showAndOpen(twoFrames);
    QCOMPARE(stripedPixels(), kBlockMask);

    press(Qt::Key_Right);
    QCOMPARE(form.sequence().frame(), std::uint64_t{2});
    QCOMPARE(stripedPixels(), kChromaMask);
    press(Qt::Key_Left);
    QCOMPARE(stripedPixels(), kBlockMask);

    // Read as YUY2 (Y0 Cb Y1 Cr), the block's groups hold Cb = Cr = 250, and the group of (13, 7)
    // Cr = 5: both its pixels are out of range.
    form.sequence().orderItem(PixelOrder::Yuy2)->trigger();
    QCOMPARE(stripedPixels(),
             "0000000000000000/0000000000000000/0000111111110000/0000111111110000/"
             "0000111111110000/0000111111110000/0000000000000000/0000000000001100");
    form.sequence().orderItem(PixelOrder::Uyvy)->trigger();
    QCOMPARE(stripedPixels(), kBlockMask);
    // The matrix changes the colours, not the samples' range.
    form.matrix().item(ColourMatrixId::Bt709Limited)->trigger();
    QCOMPARE(stripedPixels(), kBlockMask);
    form.matrix().item(ColourMatrixId::Fixed)->trigger();

    // Off, nothing is striped and no mask is kept; on again, the frame on show is striped.
    form.Zebra1->trigger();
    QVERIFY(!form.Zebra1->isChecked());
    QCOMPARE(stripedPixels(), kNoMask);
    QCOMPARE(form.Image1->zebraMask().width(), 0);
    press(Qt::Key_Right);
    QCOMPARE(stripedPixels(), kNoMask);
    QCOMPARE(form.Image1->zebraMask().width(), 0);
    press(Qt::Key_Left);
    form.Zebra1->trigger();
    QCOMPARE(stripedPixels(), kBlockMask);

    Bytes reference = kTopRowFrame;
    reference.insert(reference.end(), kTopRowFrame.begin(), kTopRowFrame.end());
    writeBytes(path("reference.yuv"), reference);
    recorders_->openDialog.answers.push_back(path("reference.yuv"));
    form.reference().openItem()->trigger();
    QVERIFY(form.reference().active());
    QCOMPARE(stripedPixels(), kBlockMask);
    press(Qt::Key_R);
    QCOMPARE(stripedPixels(), kTopRowMask);
    // A step keeps the reference on show, now its frame 2.
    press(Qt::Key_Right);
    QCOMPARE(stripedPixels(), kTopRowMask);
    press(Qt::Key_Left);
    // The difference picture is shown as it is, its 0 and 255 included.
    press(Qt::Key_D);
    QCOMPARE(form.Image1->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32),
             form.Image1->picture());
    press(Qt::Key_D);
    QCOMPARE(stripedPixels(), kBlockMask);
    press(Qt::Key_R);
    form.reference().stopItem()->trigger();
    QCOMPARE(stripedPixels(), kBlockMask);
    QVERIFY(recorders_->log.empty());
}

// Each frame played is striped as it is shown.
void ZebraTest::followsPlayback() {
    Bytes twoFrames = kBlockFrame;
    twoFrames.insert(twoFrames.end(), kChromaFrame.begin(), kChromaFrame.end());
    TForm1& form = showAndOpen(twoFrames);
    tintora::PlayTime now = std::chrono::seconds(1000);
    form.playback().setClock([&now] { return now; });
    QCOMPARE(stripedPixels(), kBlockMask);
    press(Qt::Key_P);
    QVERIFY(form.playback().playing());
    now += std::chrono::milliseconds(34);
    form.playback().tick();
    QTRY_COMPARE_WITH_TIMEOUT(form.sequence().frame(), std::uint64_t{2}, 5000);
    QCOMPARE(stripedPixels(), kChromaMask);
}

QTEST_MAIN(ZebraTest)
#include "zebra_test.moc"
