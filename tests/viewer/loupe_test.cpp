// Tests of the loupe: opening and closing with its menu item, its place beside the window, the
// text line for pixels of a hand-made frame at any zoom and scroll position, the magnified view,
// and keeping the last pixel when the mouse leaves the picture.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "viewer/frame_sequence_view.h"
#include "viewer/loupe_window.h"
#include "window_fixture.h"

using tintora::LoupeWindow;
using tintora::TForm1;
using tintora::testing::WindowFixture;
using tintora::testing::writeBytes;

Q_DECLARE_METATYPE(tintora::PixelOrder)

namespace {

// A 3 x 2 frame, three groups; the file ends after the first two bytes of the third, so its Cr
// and second Y read as 255. The second group holds the last pixel of the top row and the first
// of the next. RGB worked out by hand from the conversion formulas.
const std::vector<std::uint8_t> kShortFrame = {54, 145, 34, 145, 128, 0, 128, 255, 82, 49};

const char* const kTexts[2][3] = {
    {"(0, 0)  Y=145 Cb=54 Cr=34  R=13 G=237 B=13", "(1, 0)  Y=145 Cb=54 Cr=34  R=13 G=237 B=13",
     "(2, 0)  Y=0 Cb=128 Cr=128  R=0 G=0 B=0"},
    // (Y, Cb, Cr) = (49, 82, 255): R 227.054, G -25.84, B -32.66; (255, 82, 255): R 433.05,
    // G 180.16, B 173.34.
    {"(0, 1)  Y=255 Cb=128 Cr=128  R=255 G=255 B=255", "(1, 1)  Y=49 Cb=82 Cr=255  R=227 G=0 B=0",
     "(2, 1)  Y=255 Cb=82 Cr=255  R=255 G=180 B=173"},
};

void moveMouse(QWidget* target, QPoint at) {
    QMouseEvent event(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

}  // namespace

class LoupeTest : public WindowFixture {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void opensBesideWindowAndCloses();
    void placedClearOfWindowHead_data();
    void placedClearOfWindowHead();
    void textForEachPixel_data();
    void textForEachPixel();
    void followsScrolledPicture();
    void magnifiedViewAroundPixel();
    void keepsLastPixelOffPicture();
    void readsBytesInOrderOnShow();
    void showsStoredSamplesOfEachLayout_data();
    void showsStoredSamplesOfEachLayout();

  private:
    QString loupeText() const { return form_->loupe()->textLabel()->text(); }
};

void LoupeTest::init() {
    QVERIFY(setUpWindowTest());
}

void LoupeTest::cleanup() {
    tearDownWindowTest();
}

void LoupeTest::opensBesideWindowAndCloses() {
    TForm1& form = makeShownForm();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    writeBytes(path("frame.yuv"), kShortFrame);
    QVERIFY(open(path("frame.yuv"), 3, 2));
    QCOMPARE(form.loupe(), nullptr);

    QTest::keyClick(&form, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(form.Loupe1->isChecked());
    LoupeWindow* loupe = form.loupe();
    QVERIFY(loupe != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(loupe));
    QCOMPARE(loupe->windowTitle(), QStringLiteral("ルーペ"));
    QVERIFY(loupe->windowFlags().testFlag(Qt::Tool));
    QVERIFY(loupe->textLabel()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    // Before the mouse has been over the picture: the top-left pixel.
    QCOMPARE(loupeText(), QString::fromUtf8(kTexts[0][0]));
    // Beside the window, not over it, and on the screen.
    QVERIFY(!loupe->frameGeometry().intersects(form.frameGeometry()));
    QVERIFY(form.screen()->availableGeometry().contains(loupe->frameGeometry()));

    // Closing the tool window unchecks the item; the item opens it again.
    QVERIFY(loupe->close());
    QVERIFY(!form.Loupe1->isChecked());
    form.Loupe1->trigger();
    QVERIFY(form.Loupe1->isChecked());
    QTRY_VERIFY(loupe->isVisible());
    form.Loupe1->trigger();
    QVERIFY(!loupe->isVisible());
    QVERIFY(recorders_->log.empty());
}

void LoupeTest::placedClearOfWindowHead_data() {
    // On the 1024 x 768 screen; the loupe is some 200 high and less than 400 wide.
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("windowAt");  // -1, -1: where the window is put on opening
    QTest::addColumn<QString>("where");
    QTest::newRow("room on the right") << QSize(300, 200) << QPoint(10, 10) << "right";
    QTest::newRow("room on the left only") << QSize(300, 200) << QPoint(714, 100) << "left";
    QTest::newRow("window filling the screen") << QSize(1600, 1200) << QPoint(-1, -1) << "corner";
    // The corner would cover the menu bar and strip of a wide window low on the screen.
    QTest::newRow("wide window low on the screen") << QSize(1000, 100) << QPoint(0, 600) << "above";
}

// The loupe goes beside the window where the screen has room on either side, otherwise in the
// screen's bottom-right corner, never over the window's title, menu bar or strip.
void LoupeTest::placedClearOfWindowHead() {
    QFETCH(QSize, frame);
    QFETCH(QPoint, windowAt);
    QFETCH(QString, where);
    TForm1& form = makeShownForm();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    writeBytes(path("frame.yuv"), {});
    QVERIFY(open(path("frame.yuv"), frame.width(), frame.height()));
    if (windowAt != QPoint(-1, -1)) {
        form.move(windowAt);
        QTRY_COMPARE(form.frameGeometry().topLeft(), windowAt);
    }

    form.Loupe1->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(form.loupe()));
    const QRect loupe = form.loupe()->frameGeometry();
    const QRect window = form.frameGeometry();
    const QRect available = form.screen()->availableGeometry();
    QVERIFY(available.contains(loupe));
    const int stripBottom = form.mapToGlobal(form.Image1->mapTo(&form, QPoint(0, 0))).y() - 1;
    const QRect head(window.topLeft(), QPoint(window.right(), stripBottom));
    QVERIFY(!loupe.intersects(head));
    if (where == "right") {
        QVERIFY(loupe.left() > window.right());
    } else if (where == "left") {
        QVERIFY(loupe.right() < window.left());
    } else if (where == "corner") {
        QCOMPARE(loupe.bottomRight(), available.bottomRight());
    } else {
        QCOMPARE(loupe.right(), available.right());
        QVERIFY(loupe.bottom() < window.top());
    }
    QVERIFY(recorders_->log.empty());
}

void LoupeTest::textForEachPixel_data() {
    QTest::addColumn<int>("zoomSteps");  // from 1:1
    QTest::addColumn<QPoint>("at");      // in the picture's viewport
    QTest::addColumn<QString>("text");
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const QString name = QStringLiteral("(%1, %2)").arg(x).arg(y);
            QTest::newRow(qPrintable(name + " at 1:1"))
                << 0 << QPoint(x, y) << QString::fromUtf8(kTexts[y][x]);
            // At 4, the last shown pixel of the frame pixel's block.
            QTest::newRow(qPrintable(name + " at 4"))
                << 3 << QPoint(x * 4 + 3, y * 4 + 3) << QString::fromUtf8(kTexts[y][x]);
        }
    }
    // At 1/2 the pixel under the cursor stands for a block; its top-left pixel is shown.
    QTest::newRow("block (1, 0) at 1/2") << -1 << QPoint(1, 0) << QString::fromUtf8(kTexts[0][2]);
}

void LoupeTest::textForEachPixel() {
    QFETCH(int, zoomSteps);
    QFETCH(QPoint, at);
    QFETCH(QString, text);
    TForm1& form = makeShownForm();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    writeBytes(path("frame.yuv"), kShortFrame);
    QVERIFY(open(path("frame.yuv"), 3, 2));
    for (int i = 0; i < std::abs(zoomSteps); ++i) {
        (zoomSteps > 0 ? form.ZoomIn1 : form.ZoomOut1)->trigger();
    }
    form.Loupe1->trigger();

    moveMouse(form.Image1->viewport(), at);
    QCOMPARE(loupeText(), text);
}

void LoupeTest::followsScrolledPicture() {
    TForm1& form = makeShownForm();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // An empty file: every byte reads as 255.
    writeBytes(path("frame.yuv"), {});
    QVERIFY(open(path("frame.yuv"), 2000, 1500));
    form.Loupe1->trigger();
    form.Image1->setScrollPosition(QPoint(333, 222));

    moveMouse(form.Image1->viewport(), QPoint(10, 20));
    QCOMPARE(loupeText(), QStringLiteral("(343, 242)  Y=255 Cb=255 Cr=255  R=255 G=120 B=255"));
    // Scrolling under a still mouse moves the loupe to the pixel now under it.
    form.Image1->setScrollPosition(QPoint(900, 600));
    QCOMPARE(loupeText(), QStringLiteral("(910, 620)  Y=255 Cb=255 Cr=255  R=255 G=120 B=255"));
}

void LoupeTest::magnifiedViewAroundPixel() {
    TForm1& form = makeShownForm();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    writeBytes(path("frame.yuv"), kShortFrame);
    QVERIFY(open(path("frame.yuv"), 3, 2));
    form.Loupe1->trigger();
    moveMouse(form.Image1->viewport(), QPoint(0, 1));

    // Frame pixel (dx, dy) from the centre, read in the middle of its block.
    const QImage view = form.loupe()->view();
    constexpr int kSide = LoupeWindow::kMagnification;
    const auto block = [&](int dx, int dy) {
        return view.pixel((5 + dx) * kSide + kSide / 2, (5 + dy) * kSide + kSide / 2);
    };
    QCOMPARE(view.size(), QSize(11 * kSide, 11 * kSide));
    QCOMPARE(block(0, 0), qRgb(255, 255, 255));
    QCOMPARE(block(1, 0), qRgb(227, 0, 0));
    QCOMPARE(block(2, -1), qRgb(0, 0, 0));
    QCOMPARE(block(0, -1), qRgb(13, 237, 13));
    // Outside the frame, neither pixel nor outline.
    QCOMPARE(block(-1, 0), block(0, 1));
    QVERIFY(block(-1, 0) != qRgb(255, 255, 255));
    // The outline just around the centre block, not over it.
    QCOMPARE(view.pixel(5 * kSide - 1, 5 * kSide + kSide / 2), qRgb(255, 255, 255));
    QCOMPARE(view.pixel(5 * kSide - 2, 5 * kSide + kSide / 2), qRgb(0, 0, 0));
    QCOMPARE(view.pixel(5 * kSide, 5 * kSide), qRgb(255, 255, 255));
}

void LoupeTest::keepsLastPixelOffPicture() {
    TForm1& form = makeShownForm();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    writeBytes(path("a.yuv"), kShortFrame);
    writeBytes(path("b.yuv"), {});
    QVERIFY(open(path("a.yuv"), 3, 2));
    form.Loupe1->trigger();
    moveMouse(form.Image1->viewport(), QPoint(1, 1));
    QCOMPARE(loupeText(), QString::fromUtf8(kTexts[1][1]));

    // The mouse leaves; a step, with Space pressed in the loupe, shows the same pixel of the
    // next frame.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(form.Image1->viewport(), &leave);
    QTest::keyClick(form.loupe(), Qt::Key_Space);
    QCOMPARE(form.CurrentFile, path("b.yuv"));
    QCOMPARE(loupeText(), QStringLiteral("(1, 1)  Y=255 Cb=255 Cr=255  R=255 G=120 B=255"));
    QVERIFY(recorders_->log.empty());
}

// One pixel pair, Y0 16, Cb 128, Y1 255 and Cr 255 in YUY2 order; as UYVY the same bytes read
// Cb 16, Y0 128, Cr 255, Y1 255. RGB as worked out for YUY2: (16 + 178.05, 16 - 90.67,
// 16 - 0.15) and (255 + 178.05, 255 - 90.67, 255 - 0.15).
void LoupeTest::readsBytesInOrderOnShow() {
    TForm1& form = makeShownForm();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    writeBytes(path("pair.yuv"), {16, 128, 255, 255});
    QVERIFY(open(path("pair.yuv"), 2, 1));
    form.Loupe1->trigger();
    moveMouse(form.Image1->viewport(), QPoint(1, 0));
    // (255 + 178.05, 255 + 38.54 - 90.67, -198.44 + 255 - 0.15).
    QCOMPARE(loupeText(), QStringLiteral("(1, 0)  Y=255 Cb=16 Cr=255  R=255 G=202 B=56"));

    form.sequence().orderItem(tintora::PixelOrder::Yuy2)->trigger();
    QCOMPARE(loupeText(), QStringLiteral("(1, 0)  Y=255 Cb=128 Cr=255  R=255 G=164 B=254"));
    moveMouse(form.Image1->viewport(), QPoint(0, 0));
    QCOMPARE(loupeText(), QStringLiteral("(0, 0)  Y=16 Cb=128 Cr=255  R=194 G=0 B=15"));
    QVERIFY(recorders_->log.empty());
}

void LoupeTest::showsStoredSamplesOfEachLayout_data() {
    QTest::addColumn<tintora::PixelOrder>("order");
    QTest::addColumn<std::vector<std::uint8_t>>("bytes");  // a 2 x 2 frame
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QString>("text");
    // NV21: the pair Cr 34, Cb 54 for all four; Y 49 gives (49 - 131.79, 49 + 92.57,
    // 49 - 131.00).
    QTest::newRow("NV21") << tintora::PixelOrder::Nv21
                          << std::vector<std::uint8_t>{145, 49, 100, 0, 34, 54} << QPoint(1, 0)
                          << "(1, 0)  Y=49 Cb=54 Cr=34  R=0 G=141 B=0";
    QTest::newRow("I444") << tintora::PixelOrder::I444
                          << std::vector<std::uint8_t>{145, 49, 100, 0,   54,  82,
                                                       106, 0,  34,  202, 145, 0}
                          << QPoint(0, 1) << "(0, 1)  Y=100 Cb=106 Cr=145  R=123 G=95 B=60";
    // Y800 holds no chroma: grey.
    QTest::newRow("Y800") << tintora::PixelOrder::Y800 << std::vector<std::uint8_t>{10, 20, 30, 40}
                          << QPoint(1, 1) << "(1, 1)  Y=40 Cb=- Cr=-  R=40 G=40 B=40";
    // I010: 10-bit values, the top six bits of the first word set and ignored. Y 401, Cb 522,
    // Cr 506 are Y 100.25, db 2.5, dr -1.5: (100.25 - 2.103, 100.25 - 0.86025 + 1.07085,
    // 4.4295 + 100.25 + 0.0018).
    QTest::newRow("I010") << tintora::PixelOrder::I010
                          << std::vector<std::uint8_t>{0x91, 0xFD, 0xFF, 0x03, 0x03, 0x00,
                                                       0x43, 0x00, 0x0A, 0x02, 0xFA, 0x01}
                          << QPoint(0, 0) << "(0, 0)  Y=401 Cb=522 Cr=506  R=98 G=100 B=104";
}

// The line shows the samples the frame stores for the pixel, in the format on show.
void LoupeTest::showsStoredSamplesOfEachLayout() {
    QFETCH(tintora::PixelOrder, order);
    QFETCH(std::vector<std::uint8_t>, bytes);
    QFETCH(QPoint, pixel);
    QFETCH(QString, text);
    TForm1& form = makeShownForm();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.sequence().orderItem(order)->trigger();
    writeBytes(path("frame.yuv"), bytes);
    QVERIFY(open(path("frame.yuv"), 2, 2));
    form.Loupe1->trigger();
    moveMouse(form.Image1->viewport(), pixel);
    QCOMPARE(loupeText(), text);
    QVERIFY(recorders_->log.empty());
}

int main(int argc, char** argv) {
    tintora::TintoraApplication application(argc, argv);
    LoupeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "loupe_test.moc"
