// Tests of the view menu and zoom: the menu and its shortcuts, the zoom list, the window fitted to
// the zoomed picture, the shown pixels at each kind of level, and the zoom kept across loads.
#include <QAction>
#include <QBackingStore>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "window_fixture.h"

using tintora::TForm1;
using tintora::ZoomLevel;
using tintora::testing::WindowFixture;
using tintora::testing::writeBytes;

Q_DECLARE_METATYPE(ZoomLevel)

namespace {

// A 6 x 3 frame of Cb Y0 Cr Y1 groups: greys (Cb = Cr = 128 gives R = G = B = Y) and one pair
// of (13, 237, 13), worked out by hand from the conversion formulas.
const std::vector<std::uint8_t> kFrame = {
    128, 10,  128, 20,  128, 30, 128, 40,  128, 50, 128, 60,  //
    128, 11,  128, 21,  128, 31, 128, 41,  128, 51, 128, 61,  //
    54,  145, 34,  145, 128, 0,  128, 255, 128, 7,  128, 8,
};
constexpr int kFrameWidth = 6;
constexpr int kFrameHeight = 3;

QRgb grey(int value) {
    return qRgb(value, value, value);
}

const QRgb kGreen = qRgb(13, 237, 13);
const QRgb kFramePixels[kFrameHeight][kFrameWidth] = {
    {grey(10), grey(20), grey(30), grey(40), grey(50), grey(60)},
    {grey(11), grey(21), grey(31), grey(41), grey(51), grey(61)},
    {kGreen, kGreen, grey(0), grey(255), grey(7), grey(8)},
};

// The frame magnified n times: each frame pixel an n x n block.
std::vector<QRgb> magnified(int n) {
    std::vector<QRgb> pixels;
    for (int y = 0; y < kFrameHeight * n; ++y) {
        for (int x = 0; x < kFrameWidth * n; ++x) {
            pixels.push_back(kFramePixels[y / n][x / n]);
        }
    }
    return pixels;
}

std::vector<QRgb> pixelsOf(const QImage& image, QSize size) {
    std::vector<QRgb> pixels;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            pixels.push_back(image.pixel(x, y));
        }
    }
    return pixels;
}

}  // namespace

class ZoomTest : public WindowFixture {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void viewMenuItems();
    void shortcutsWorkFromSizeField_data();
    void shortcutsWorkFromSizeField();
    void zoomStepsThroughList();
    void shownPixelsAtEachLevel_data();
    void shownPixelsAtEachLevel();
    void zoomHeldAcrossLoads();
    void fitToScreen_data();
    void fitToScreen();
    void windowCappedToScreen_data();
    void windowCappedToScreen();
    void viewportFitsAtOnceWhenBarsGo_data();
    void viewportFitsAtOnceWhenBarsGo();
    void dragAndWheelScroll();
    void ctrlWheelKeepsPixelUnderCursor();
    void ctrlWheelKeepsPixelWhileWindowGrows();

  private:
    using WindowFixture::open;
    // Loads `file` at the hand-made frame's size.
    bool open(const std::string& file) { return open(file, kFrameWidth, kFrameHeight); }
    // Presses 拡大 (positive) or 縮小 (negative) `steps` times.
    void zoomBy(int steps);
};

void ZoomTest::init() {
    QVERIFY(setUpWindowTest());
}

void ZoomTest::cleanup() {
    tearDownWindowTest();
}

void ZoomTest::zoomBy(int steps) {
    for (int i = 0; i < std::abs(steps); ++i) {
        (steps > 0 ? form_->ZoomIn1 : form_->ZoomOut1)->trigger();
    }
}

void ZoomTest::viewMenuItems() {
    TForm1& form = makeShownForm();
    QCOMPARE(form.MainMenu1->actions().at(1), form.View1->menuAction());
    QCOMPARE(form.View1->title(), QStringLiteral("表示(&V)"));
    const QList<QAction*> items = form.View1->actions();
    // The frames' items (byte order, colour matrix and size candidate) follow the zoom items, then
    // the comparison's.
    const QList<QAction*> expected = {form.ZoomIn1,
                                      form.ZoomOut1,
                                      form.ZoomActual1,
                                      form.ZoomFit1,
                                      form.N2,
                                      form.Loupe1,
                                      form.scope().item(),
                                      form.Zebra1,
                                      form.sequence().separator(),
                                      form.sequence().orderMenu()->menuAction(),
                                      form.matrix().menu()->menuAction(),
                                      form.sequence().candidateItem(),
                                      form.reference().separator(),
                                      form.reference().openItem(),
                                      form.reference().stopItem()};
    QCOMPARE(items, expected);
    QCOMPARE(form.ZoomIn1->text(), QStringLiteral("拡大(&I)"));
    QCOMPARE(form.ZoomOut1->text(), QStringLiteral("縮小(&O)"));
    QCOMPARE(form.ZoomActual1->text(), QStringLiteral("等倍(&A)"));
    QCOMPARE(form.ZoomFit1->text(), QStringLiteral("画面に合わせる(&W)"));
    QVERIFY(form.N2->isSeparator());
    QCOMPARE(form.Loupe1->text(), QStringLiteral("ルーペ(&L)"));
    QVERIFY(form.Loupe1->isCheckable());
    QVERIFY(!form.Loupe1->isChecked());
    QCOMPARE(form.ZoomIn1->shortcuts(),
             (QList<QKeySequence>{QKeySequence("Ctrl++"), QKeySequence("Ctrl+=")}));
    QCOMPARE(form.ZoomOut1->shortcut(), QKeySequence("Ctrl+-"));
    QCOMPARE(form.ZoomActual1->shortcut(), QKeySequence("Ctrl+0"));
    QCOMPARE(form.ZoomFit1->shortcut(), QKeySequence("Ctrl+9"));
    QCOMPARE(form.Loupe1->shortcut(), QKeySequence("Ctrl+L"));
}

void ZoomTest::shortcutsWorkFromSizeField_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("Ctrl++") << int(Qt::Key_Plus) << "拡大(&I)";
    QTest::newRow("Ctrl+=") << int(Qt::Key_Equal) << "拡大(&I)";
    QTest::newRow("Ctrl+-") << int(Qt::Key_Minus) << "縮小(&O)";
    QTest::newRow("Ctrl+0") << int(Qt::Key_0) << "等倍(&A)";
    QTest::newRow("Ctrl+9") << int(Qt::Key_9) << "画面に合わせる(&W)";
    QTest::newRow("Ctrl+L") << int(Qt::Key_L) << "ルーペ(&L)";
}

void ZoomTest::shortcutsWorkFromSizeField() {
    QFETCH(int, key);
    QFETCH(QString, text);
    TForm1& form = makeShownForm();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Edit_Width->setFocus();
    form.Edit_Width->selectAll();
    QAction* target = nullptr;
    for (QAction* item : form.View1->actions()) {
        if (item->text() == text) {
            target = item;
        }
    }
    QVERIFY(target != nullptr);
    QSignalSpy triggered(target, &QAction::triggered);

    QTest::keyClick(form.Edit_Width, static_cast<Qt::Key>(key), Qt::ControlModifier);
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(form.Edit_Width->text(), QStringLiteral("720"));
    QCOMPARE(QApplication::focusWidget(), form.Edit_Width);
}

void ZoomTest::zoomStepsThroughList() {
    TForm1& form = makeShownForm();
    QCOMPARE(form.zoom().level(), (ZoomLevel{1, false}));
    // From 1:1 up to the top of the list, where 拡大 stays put.
    const std::vector<ZoomLevel> up = {{2, false},  {3, false},  {4, false},  {6, false},
                                       {8, false},  {12, false}, {16, false}, {24, false},
                                       {32, false}, {32, false}};
    for (const ZoomLevel& expected : up) {
        form.ZoomIn1->trigger();
        QCOMPARE(form.zoom().level(), expected);
    }
    form.ZoomActual1->trigger();
    QCOMPARE(form.zoom().level(), (ZoomLevel{1, false}));
    const std::vector<ZoomLevel> down = {{2, true}, {4, true}, {8, true}, {16, true}, {16, true}};
    for (const ZoomLevel& expected : down) {
        form.ZoomOut1->trigger();
        QCOMPARE(form.zoom().level(), expected);
    }
    QVERIFY(recorders_->log.empty());
}

void ZoomTest::shownPixelsAtEachLevel_data() {
    QTest::addColumn<int>("steps");  // from 1:1
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<std::vector<QRgb>>("pixels");
    std::vector<QRgb> actual;
    for (const auto& row : kFramePixels) {
        actual.insert(actual.end(), std::begin(row), std::end(row));
    }
    QTest::newRow("1:1") << 0 << QSize(6, 3) << actual;
    QTest::newRow("2") << 1 << QSize(12, 6) << magnified(2);
    QTest::newRow("3") << 2 << QSize(18, 9) << magnified(3);
    QTest::newRow("32") << 9 << QSize(192, 96) << magnified(32);
    // Means of 2 x 2 blocks; the bottom row's blocks hold two pixels: 7.5 and 127.5 round up.
    QTest::newRow("1/2") << -1 << QSize(3, 2) << std::vector<QRgb>{grey(16), grey(36),  grey(56),
                                                                   kGreen,   grey(128), grey(8)};
    // A 4 x 3 block (red and blue 485 / 12, green 933 / 12) and a 2 x 3 one (237 / 6).
    QTest::newRow("1/4") << -2 << QSize(2, 1) << std::vector<QRgb>{qRgb(40, 78, 40), grey(40)};
    // One block of all 18 pixels: red and blue 722 / 18, green 1170 / 18 = 65.
    QTest::newRow("1/16") << -4 << QSize(1, 1) << std::vector<QRgb>{qRgb(40, 65, 40)};
}

void ZoomTest::shownPixelsAtEachLevel() {
    QFETCH(int, steps);
    QFETCH(QSize, shown);
    QFETCH(std::vector<QRgb>, pixels);
    TForm1& form = makeShownForm();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const std::string file = path("frame.yuv");
    writeBytes(file, kFrame);
    QVERIFY(open(file));

    zoomBy(steps);
    // Below the strip, whose labels take further rows beside so small a picture and widen the
    // client past it, the picture at its shown size.
    QTRY_COMPARE(form.Image1->geometry(), QRect(QPoint(0, form.Image1->y()), shown));
    QCOMPARE(form.centralWidget()->height(), form.Image1->y() + shown.height());
    QVERIFY(form.centralWidget()->width() >= shown.width());
    QCOMPARE(form.Image1->viewport()->geometry(), QRect(QPoint(0, 0), shown));
    // What is painted: grabbed, and in the window's backing store, which magnified pixels are
    // written into directly.
    QCOMPARE(pixelsOf(form.Image1->grab().toImage(), shown), pixels);
    form.Image1->viewport()->repaint();
    const auto* store = dynamic_cast<QImage*>(form.backingStore()->paintDevice());
    QVERIFY(store != nullptr);
    const QPoint at = form.Image1->viewport()->mapTo(&form, QPoint(0, 0));
    QCOMPARE(pixelsOf(store->copy(QRect(at, shown)), shown), pixels);
    // The picture kept is the frame's, whatever the zoom.
    QCOMPARE(form.Image1->picture().size(), QSize(kFrameWidth, kFrameHeight));
    QVERIFY(recorders_->log.empty());
}

void ZoomTest::zoomHeldAcrossLoads() {
    TForm1& form = makeShownForm();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    writeBytes(path("a.yuv"), kFrame);
    writeBytes(path("b.yuv"), std::vector<std::uint8_t>(kFrame.rbegin(), kFrame.rend()));
    QVERIFY(open(path("a.yuv")));
    zoomBy(1);
    // The picture's shown size, below the strip.
    const auto pictureFits = [&form](QSize shown) {
        return form.Image1->size() == shown &&
               form.centralWidget()->height() == form.Image1->y() + shown.height();
    };
    QTRY_VERIFY(pictureFits(QSize(12, 6)));

    // A step with Space shows the next file at the same zoom.
    QTest::keyClick(&form, Qt::Key_Space);
    QCOMPARE(form.CurrentFile, path("b.yuv"));
    QCOMPARE(form.zoom().level(), (ZoomLevel{2, false}));
    QTRY_VERIFY(pictureFits(QSize(12, 6)));
    const QImage painted = form.Image1->grab().toImage();
    const QImage picture = form.Image1->picture();
    for (const QPoint& at : {QPoint(0, 0), QPoint(11, 5), QPoint(7, 2)}) {
        QCOMPARE(painted.pixel(at), picture.pixel(at.x() / 2, at.y() / 2));
    }

    // So does another file opened, of another size.
    writeBytes(path("c.yuv"), std::vector<std::uint8_t>(4 * 4 * 2, 128));
    QVERIFY(open(path("c.yuv"), 4, 4));
    QTRY_VERIFY(pictureFits(QSize(8, 8)));
    QVERIFY(recorders_->log.empty());
}

void ZoomTest::fitToScreen_data() {
    // The screen's available area is 1024 x 768, the window's frame included.
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<ZoomLevel>("fitted");
    QTest::newRow("small frame stays 1:1") << QSize(6, 3) << ZoomLevel{1, false};
    QTest::newRow("2048 wide: 1/2 leaves room") << QSize(2040, 100) << ZoomLevel{2, true};
    QTest::newRow("3840 x 2160: 1/4") << QSize(3840, 2160) << ZoomLevel{4, true};
    QTest::newRow("too tall for any level") << QSize(2, 200000) << ZoomLevel{16, true};
}

void ZoomTest::fitToScreen() {
    QFETCH(QSize, frame);
    QFETCH(ZoomLevel, fitted);
    TForm1& form = makeShownForm();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const std::string file = path("frame.yuv");
    writeBytes(file, {});
    QVERIFY(open(file, frame.width(), frame.height()));
    zoomBy(3);

    form.ZoomFit1->trigger();
    QCOMPARE(form.zoom().level(), fitted);
    const QRect available = form.screen()->availableGeometry();
    if (fitted != ZoomLevel{16, true}) {
        QTRY_VERIFY(available.contains(form.frameGeometry()));
        // Nothing scrolls.
        QCOMPARE(form.Image1->size(), form.Image1->shownSize());
    }
}

void ZoomTest::windowCappedToScreen_data() {
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<bool>("across");
    QTest::addColumn<bool>("down");
    QTest::newRow("wider and taller") << QSize(1600, 1200) << true << true;
    QTest::newRow("wider only") << QSize(1600, 100) << true << false;
    QTest::newRow("taller only") << QSize(100, 1200) << false << true;
}

void ZoomTest::windowCappedToScreen() {
    QFETCH(QSize, frame);
    QFETCH(bool, across);
    QFETCH(bool, down);
    TForm1& form = makeShownForm();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const std::string file = path("frame.yuv");
    writeBytes(file, {});
    QVERIFY(open(file, frame.width(), frame.height()));

    const QRect available = form.screen()->availableGeometry();
    QTRY_VERIFY(available.contains(form.frameGeometry()));
    if (across) {
        QCOMPARE(form.frameGeometry().width(), available.width());
    }
    if (down) {
        QCOMPARE(form.frameGeometry().height(), available.height());
    }
    QCOMPARE(form.Image1->horizontalScrollBar()->isVisible(), across);
    QCOMPARE(form.Image1->verticalScrollBar()->isVisible(), down);
    // The picture area fills the client area below the strip, and scrolls over the whole frame.
    const QSize client = form.centralWidget()->size();
    const int top = form.Image1->y();
    QCOMPARE(form.Image1->geometry(), QRect(0, top, client.width(), client.height() - top));
    const QSize viewport = form.Image1->viewport()->size();
    if (!across) {
        QCOMPARE(viewport.width(), frame.width());
    }
    if (!down) {
        QCOMPARE(viewport.height(), frame.height());
    }
    QCOMPARE(form.Image1->horizontalScrollBar()->maximum(), frame.width() - viewport.width());
    QCOMPARE(form.Image1->verticalScrollBar()->maximum(), frame.height() - viewport.height());
    // Every pixel of the frame reads (255, 120, 255), the bottom-right one too once scrolled.
    form.Image1->setScrollPosition(QPoint(frame.width(), frame.height()));
    const QImage painted = form.Image1->viewport()->grab().toImage();
    QCOMPARE(painted.pixel(viewport.width() - 1, viewport.height() - 1), qRgb(255, 120, 255));
    QCOMPARE(*form.Image1->framePixelAt(QPoint(viewport.width() - 1, viewport.height() - 1)),
             QPoint(frame.width() - 1, frame.height() - 1));
}

void ZoomTest::viewportFitsAtOnceWhenBarsGo_data() {
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<int>("steps");  // from zoom 2
    QTest::addColumn<QSize>("viewport");
    // The screen's available area is 1024 x 768: at zoom 2 each frame scrolls, and after the
    // steps the whole picture fits.
    QTest::newRow("both bars go: 2 to 1") << QSize(900, 600) << -1 << QSize(900, 600);
    QTest::newRow("both bars go: 2 to 1/2") << QSize(1600, 1200) << -2 << QSize(800, 600);
    QTest::newRow("across bar goes: 2 to 1/2") << QSize(1600, 100) << -2 << QSize(800, 50);
    QTest::newRow("down bar goes: 2 to 1/2") << QSize(100, 1200) << -2 << QSize(50, 600);
}

// A zoom that takes the scroll bars away fits the viewport to the picture at once, before any
// event is handled, as a step paints at once: left as it was, the viewport keeps out the bars'
// room and the picture's far edge is not painted.
void ZoomTest::viewportFitsAtOnceWhenBarsGo() {
    QFETCH(QSize, frame);
    QFETCH(int, steps);
    QFETCH(QSize, viewport);
    TForm1& form = makeShownForm();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Grey 128 but for the last group of the last two rows, grey 10: the frame's bottom-right
    // pixel and its 2 x 2 block, whichever the far corner of the picture shows.
    const std::size_t rowBytes = static_cast<std::size_t>(frame.width()) * 2;
    std::vector<std::uint8_t> bytes(rowBytes * static_cast<std::size_t>(frame.height()), 128);
    for (std::size_t rowEnd : {bytes.size() - rowBytes, bytes.size()}) {
        bytes[rowEnd - 3] = 10;
        bytes[rowEnd - 1] = 10;
    }
    const std::string file = path("frame.yuv");
    writeBytes(file, bytes);
    QVERIFY(open(file, frame.width(), frame.height()));
    zoomBy(1);
    QTRY_VERIFY(form.Image1->horizontalScrollBar()->isVisible() ||
                form.Image1->verticalScrollBar()->isVisible());

    zoomBy(steps);
    QCOMPARE(form.Image1->viewport()->size(), viewport);
    const QImage painted = form.Image1->grab().toImage();
    QCOMPARE(painted.pixel(viewport.width() - 1, viewport.height() - 1), grey(10));
    QVERIFY(recorders_->log.empty());
}

namespace {

void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, target->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void sendWheel(QWidget* target, QPoint at, int notches, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

}  // namespace

void ZoomTest::dragAndWheelScroll() {
    TForm1& form = makeShownForm();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const std::string file = path("frame.yuv");
    writeBytes(file, {});
    QVERIFY(open(file, 3000, 3000));
    QWidget* viewport = form.Image1->viewport();
    form.Image1->setScrollPosition(QPoint(500, 500));

    // The picture moves with the mouse from the first pixel of movement.
    sendMouse(viewport, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseMove, QPoint(99, 100), Qt::LeftButton);
    QCOMPARE(form.Image1->scrollPosition(), QPoint(501, 500));
    sendMouse(viewport, QEvent::MouseMove, QPoint(130, 80), Qt::LeftButton);
    QCOMPARE(form.Image1->scrollPosition(), QPoint(470, 520));
    sendMouse(viewport, QEvent::MouseButtonRelease, QPoint(130, 80), Qt::NoButton);
    sendMouse(viewport, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton);
    QCOMPARE(form.Image1->scrollPosition(), QPoint(470, 520));

    // The wheel scrolls down, with Shift sideways.
    sendWheel(viewport, QPoint(50, 50), -1, Qt::NoModifier);
    const QPoint down = form.Image1->scrollPosition();
    QCOMPARE(down.x(), 470);
    QVERIFY(down.y() > 520);
    sendWheel(viewport, QPoint(50, 50), -1, Qt::ShiftModifier);
    QCOMPARE(form.Image1->scrollPosition().y(), down.y());
    QVERIFY(form.Image1->scrollPosition().x() > 470);
    QCOMPARE(form.zoom().level(), (ZoomLevel{1, false}));
}

void ZoomTest::ctrlWheelKeepsPixelUnderCursor() {
    TForm1& form = makeShownForm();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const std::string file = path("frame.yuv");
    writeBytes(file, {});
    QVERIFY(open(file, 2000, 1500));
    QWidget* viewport = form.Image1->viewport();
    form.Image1->setScrollPosition(QPoint(333, 222));
    const QPoint cursor(123, 77);
    const QPoint pixel(333 + 123, 222 + 77);
    QCOMPARE(*form.Image1->framePixelAt(cursor), pixel);

    // In through 2, 3 and 4, and out again to 1:1, the same frame pixel stays under the cursor.
    for (const ZoomLevel& level : {ZoomLevel{2, false}, ZoomLevel{3, false}, ZoomLevel{4, false}}) {
        sendWheel(viewport, cursor, 1, Qt::ControlModifier);
        QCOMPARE(form.zoom().level(), level);
        QCOMPARE(*form.Image1->framePixelAt(cursor), pixel);
    }
    sendWheel(viewport, cursor, -3, Qt::ControlModifier);
    QCOMPARE(form.zoom().level(), (ZoomLevel{1, false}));
    QCOMPARE(*form.Image1->framePixelAt(cursor), pixel);
}

// Zooming in grows the window to the screen and moves it to the screen's corner: the frame pixel
// under the cursor stays under it on the screen all the same.
void ZoomTest::ctrlWheelKeepsPixelWhileWindowGrows() {
    TForm1& form = makeShownForm();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const std::string file = path("frame.yuv");
    writeBytes(file, {});
    QVERIFY(open(file, 900, 600));
    form.move(50, 40);
    QTRY_COMPARE(form.frameGeometry().topLeft(), QPoint(50, 40));
    QWidget* viewport = form.Image1->viewport();
    const QPoint cursor(400, 300);
    const QPoint pixel(400, 300);
    QCOMPARE(*form.Image1->framePixelAt(cursor), pixel);
    const QPoint onScreen = viewport->mapToGlobal(cursor);

    sendWheel(viewport, cursor, 1, Qt::ControlModifier);
    QCOMPARE(form.zoom().level(), (ZoomLevel{2, false}));
    QTRY_COMPARE(form.frameGeometry(), form.screen()->availableGeometry());
    // At 2 the pixel is shown from (800, 600): the picture scrolls to put it under the cursor.
    QCOMPARE(*form.Image1->framePixelAt(viewport->mapFromGlobal(onScreen)), pixel);
    QVERIFY(recorders_->log.empty());
}

int main(int argc, char** argv) {
    tintora::TintoraApplication application(argc, argv);
    ZoomTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "zoom_test.moc"
