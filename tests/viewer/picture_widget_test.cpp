// Tests of Image1: the picture kept and the picture painted after each new bitmap, its own copy
// surviving the bitmap, and its opaque painting.
#include <QBackingStore>
#include <QImage>
#include <QTest>

#include <iterator>
#include <memory>
#include <vector>

#include "picture/bitmap.h"
#include "viewer/picture_widget.h"

using tintora::Bitmap;
using tintora::PictureWidget;

namespace {

// A picture: its size and its pixels, row by row from the top.
struct Picture {
    int width;
    int height;
    std::vector<QRgb> pixels;
};

// A bitmap holding the picture as B, G, R bytes.
std::unique_ptr<Bitmap> bitmapOf(const Picture& picture) {
    auto bitmap = std::make_unique<Bitmap>(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y) {
        std::uint8_t* row = bitmap->row(y);
        for (int x = 0; x < picture.width; ++x) {
            const QRgb pixel = picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
            row[x * 3] = static_cast<std::uint8_t>(qBlue(pixel));
            row[x * 3 + 1] = static_cast<std::uint8_t>(qGreen(pixel));
            row[x * 3 + 2] = static_cast<std::uint8_t>(qRed(pixel));
        }
    }
    return bitmap;
}

// The pixels of `image` in the picture's place, `at` from its top left corner.
std::vector<QRgb> pixelsOf(const QImage& image, QPoint at, const Picture& picture) {
    std::vector<QRgb> pixels;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            pixels.push_back(image.pixel(at.x() + x, at.y() + y));
        }
    }
    return pixels;
}

// Three pixels a row so that the bitmap's rows are padded; the second picture has the first's
// size, so the widget writes it over the same image; the third has another size.
const Picture kPictures[] = {
    {3,
     2,
     {qRgb(0x30, 0x20, 0x10), qRgb(0, 0, 0), qRgb(0x01, 0x80, 0xFF), qRgb(3, 2, 1),
      qRgb(0xCC, 0xBB, 0xAA), qRgb(0, 0xFF, 0)}},
    {3,
     2,
     {qRgb(0xFF, 0xFF, 0xFF), qRgb(0x10, 0x20, 0x30), qRgb(0x40, 0x50, 0x60),
      qRgb(0x70, 0x80, 0x90), qRgb(0xA0, 0xB0, 0xC0), qRgb(0xD0, 0xE0, 0xF0)}},
    {2, 1, {qRgb(0x12, 0x34, 0x56), qRgb(0x65, 0x43, 0x21)}},
};

}  // namespace

class PictureWidgetTest : public QObject {
    Q_OBJECT

  private slots:
    void showsEachPictureAtOnce();
    void paintsOpaqueOnceItHoldsAPicture();
    void showsSlicesAsDecoded();
    void paintsLargeRegionsWhole_data();
    void paintsLargeRegionsWhole();
};

// Each picture is kept and painted into the window before setPicture returns, with no event
// processed; the bitmap is freed at once, and a copy of the picture taken before the next one
// keeps its pixels.
void PictureWidgetTest::showsEachPictureAtOnce() {
    QWidget window;
    window.resize(40, 30);
    auto* widget = new PictureWidget(&window);
    const QPoint at(5, 7);
    widget->move(at);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* painted = dynamic_cast<QImage*>(window.backingStore()->paintDevice());
    QVERIFY(painted != nullptr);

    QImage previous;
    for (std::size_t i = 0; i < std::size(kPictures); ++i) {
        const Picture& picture = kPictures[i];
        widget->setPicture(*bitmapOf(picture));

        QCOMPARE(widget->size(), QSize(picture.width, picture.height));
        QCOMPARE(pixelsOf(widget->picture(), QPoint(0, 0), picture), picture.pixels);
        QCOMPARE(pixelsOf(*painted, at, picture), picture.pixels);
        QVERIFY(widget->picture().cacheKey() != previous.cacheKey());
        if (i > 0) {
            QCOMPARE(pixelsOf(previous, QPoint(0, 0), kPictures[i - 1]), kPictures[i - 1].pixels);
        }
        previous = widget->picture();
    }
}

void PictureWidgetTest::paintsOpaqueOnceItHoldsAPicture() {
    // Before its first picture the widget paints nothing: what lies beneath shows through.
    QWidget window;
    window.resize(20, 20);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Button, QColor(200, 10, 20));
    palette.setColor(QPalette::Window, QColor(10, 200, 20));
    window.setPalette(palette);
    window.setBackgroundRole(QPalette::Button);
    window.setAutoFillBackground(true);
    auto* empty = new PictureWidget(&window);
    empty->setGeometry(0, 0, 20, 20);
    QCOMPARE(window.grab().toImage().pixel(10, 10), qRgb(200, 10, 20));

    PictureWidget widget;
    QVERIFY(!widget.testAttribute(Qt::WA_OpaquePaintEvent));
    widget.setPicture(*bitmapOf(kPictures[0]));
    QVERIFY(widget.testAttribute(Qt::WA_OpaquePaintEvent));
}

// A 5 x 3 frame handed over in slices that run on from row to row (7 and 8 pixels) is shown
// whole, R, G, B pixel p being (p, 2p, 255 - p); a frame short of pixels, or of another size than
// asked for, is not shown.
void PictureWidgetTest::showsSlicesAsDecoded() {
    QWidget window;
    window.resize(40, 30);
    auto* widget = new PictureWidget(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    std::vector<std::uint8_t> rgb;
    for (int p = 0; p < 15; ++p) {
        rgb.insert(rgb.end(), {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(2 * p),
                               static_cast<std::uint8_t>(255 - p)});
    }
    tintora::DecodeSink& sink = widget->decodeSink();

    sink.start(5, 3);
    sink.slice(0, rgb.data(), 7);
    QVERIFY(!widget->showDecodedPicture(5, 3));

    sink.start(5, 3);
    sink.slice(0, rgb.data(), 7);
    sink.slice(7, rgb.data() + 7 * 3, 8);
    QVERIFY(!widget->showDecodedPicture(3, 5));
    sink.start(5, 3);
    sink.slice(0, rgb.data(), 7);
    sink.slice(7, rgb.data() + 7 * 3, 8);
    QVERIFY(widget->showDecodedPicture(5, 3));
    QCOMPARE(widget->size(), QSize(5, 3));
    const QImage painted = widget->grab().toImage();
    for (int p = 0; p < 15; ++p) {
        const QRgb expected = qRgb(p, 2 * p, 255 - p);
        QCOMPARE(widget->picture().pixel(p % 5, p / 5), expected);
        QCOMPARE(painted.pixel(p % 5, p / 5), expected);
    }
    // Shown once: the same slices do not count again.
    QVERIFY(!widget->showDecodedPicture(5, 3));
}

void PictureWidgetTest::paintsLargeRegionsWhole_data() {
    QTest::addColumn<int>("factor");
    QTest::addColumn<QSize>("frame");
    // Regions of more pixels than one band is written for, split into two bands at an odd
    // height, at actual size and magnified; and one just below that, written whole.
    QTest::newRow("1:1 in two bands") << 1 << QSize(1000, 601);
    QTest::newRow("2 in two bands") << 2 << QSize(500, 301);
    QTest::newRow("1:1 in one band") << 1 << QSize(1024, 511);
}

// Every pixel of a region large enough to be written in two bands lands in the window's backing
// store: pixel (x, y) of the frame is (x mod 256, y mod 256, (x + 3y) mod 256), shown as a
// factor x factor block.
void PictureWidgetTest::paintsLargeRegionsWhole() {
    QFETCH(int, factor);
    QFETCH(QSize, frame);
    const auto pattern = [](int x, int y) { return qRgb(x & 255, y & 255, (x + 3 * y) & 255); };
    Picture picture{frame.width(), frame.height(), {}};
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            picture.pixels.push_back(pattern(x, y));
        }
    }
    QWidget window;
    window.resize(frame * factor);
    auto* widget = new PictureWidget(&window);
    widget->setZoom({factor, false});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    widget->setPicture(*bitmapOf(picture));
    QCOMPARE(widget->viewport()->size(), frame * factor);

    widget->viewport()->repaint();
    const auto* store = dynamic_cast<QImage*>(window.backingStore()->paintDevice());
    QVERIFY(store != nullptr);
    QVERIFY(store->width() >= frame.width() * factor && store->height() >= frame.height() * factor);
    for (int y = 0; y < frame.height() * factor; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(store->constScanLine(y));
        for (int x = 0; x < frame.width() * factor; ++x) {
            if (row[x] != pattern(x / factor, y / factor)) {
                QFAIL(qPrintable(QString("pixel %1, %2 is %3").arg(x).arg(y).arg(row[x], 8, 16)));
            }
        }
    }
}

QTEST_MAIN(PictureWidgetTest)
#include "picture_widget_test.moc"
