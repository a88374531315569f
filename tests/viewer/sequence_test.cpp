// Tests of the frames of a file in the window: the stepping keys at both ends, the frame label,
// the pixel-format items and their setting, frames of each layout, and the size candidate.
#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "window_fixture.h"

using tintora::PixelOrder;
using tintora::TForm1;
using tintora::testing::Bytes;
using tintora::testing::EventLog;
using tintora::testing::fileLines;
using tintora::testing::readBytes;
using tintora::testing::WindowFixture;
using tintora::testing::writeBytes;

Q_DECLARE_METATYPE(PixelOrder)

namespace {

// Three grey 2 x 1 frames of Y 10, 20 and 30: R = G = B = Y.
const Bytes kThreeFrames = {128, 10, 128, 10, 128, 20, 128, 20, 128, 30, 128, 30};

}  // namespace

class SequenceTest : public WindowFixture {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void keysStepWithinTheFile_data();
    void keysStepWithinTheFile();
    void openingShowsFrameOneAndSaveTakesTheFrameOnShow();
    void orderItemsDecodeTheFrameAgain();
    void orderSetting_data();
    void orderSetting();
    void formatSettingRoundTrip_data();
    void formatSettingRoundTrip();
    void planarFramesShowTheirLayout_data();
    void planarFramesShowTheirLayout();
    void candidateLabelAndItem_data();
    void candidateLabelAndItem();
    void candidateOpensAtItsSize();
    void candidateSetsItsFormatToo();
    void refusedNameIsNotDecoded();
    void cancelledOpenKeepsTheFrameKeys();
    void returnInASizeFieldOpensAgain_data();
    void returnInASizeFieldOpensAgain();
    void returnWithNoFileOnShowDoesNothing();

  private:
    // Writes the settings (size w x h), makes and shows the window, and opens file by the dialog.
    TForm1& showAndOpen(const std::string& file, int width = 2, int height = 1,
                        const std::string& extraSettings = "");
    Bytes shownPixels() const {
        return Bytes(form_->FrameBuffer,
                     form_->FrameBuffer + std::size_t(form_->FrameWidth) * form_->FrameHeight * 3);
    }
    QLabel* frameLabel() const { return form_->sequence().frameLabel(); }
    QLabel* candidateLabel() const { return form_->sequence().candidateLabel(); }
};

void SequenceTest::init() {
    QVERIFY(setUpWindowTest(true));
}

void SequenceTest::cleanup() {
    tearDownWindowTest();
}

TForm1& SequenceTest::showAndOpen(const std::string& file, int width, int height,
                                  const std::string& extraSettings) {
    showWithSize(width, height, extraSettings);
    if (!file.empty()) {
        openByDialog(file);
    }
    return *form_;
}

void SequenceTest::keysStepWithinTheFile_data() {
    QTest::addColumn<QList<int>>("keys");  // pressed after opening, frame 1 on show
    QTest::addColumn<int>("frame");        // the frame then on show
    QTest::addColumn<int>("beeps");
    const int right = Qt::Key_Right, left = Qt::Key_Left, pageDown = Qt::Key_PageDown,
              pageUp = Qt::Key_PageUp, home = Qt::Key_Home, end = Qt::Key_End;
    QTest::newRow("Right") << QList<int>{right} << 2 << 0;
    QTest::newRow("Page Down twice") << QList<int>{pageDown, pageDown} << 3 << 0;
    QTest::newRow("Right past the last") << QList<int>{end, right} << 3 << 1;
    QTest::newRow("Left") << QList<int>{end, left} << 2 << 0;
    QTest::newRow("Page Up") << QList<int>{end, pageUp} << 2 << 0;
    QTest::newRow("Left before the first") << QList<int>{left} << 1 << 1;
    QTest::newRow("Page Up before the first") << QList<int>{pageUp} << 1 << 1;
    QTest::newRow("Home") << QList<int>{end, home} << 1 << 0;
    QTest::newRow("Home on the first") << QList<int>{home} << 1 << 1;
    QTest::newRow("End") << QList<int>{end} << 3 << 0;
    QTest::newRow("End on the last") << QList<int>{end, end} << 3 << 1;
}

// The frame on show, its label and the beeps; nothing wraps and no message is shown.
void SequenceTest::keysStepWithinTheFile() {
    QFETCH(QList<int>, keys);
    QFETCH(int, frame);
    QFETCH(int, beeps);
    writeBytes(path("seq.yuv"), kThreeFrames);
    TForm1& form = showAndOpen(path("seq.yuv"));
    QCOMPARE(frameLabel()->text(), QStringLiteral("フレーム 1/3"));
    for (int key : keys) {
        press(static_cast<Qt::Key>(key));
    }
    const auto y = static_cast<std::uint8_t>(frame * 10);
    QCOMPARE(shownPixels(), (Bytes{y, y, y, y, y, y}));
    QCOMPARE(qRed(form.Image1->picture().pixel(0, 0)), int{y});
    QCOMPARE(frameLabel()->text(), QStringLiteral("フレーム %1/3").arg(frame));
    QCOMPARE(recorders_->beeper.beeps, beeps);
    QVERIFY(recorders_->messages.messages.empty());
    QVERIFY(form.FrameLoaded);
    QCOMPARE(form.windowHandle()->title(), QString::fromStdString(path("seq.yuv")));
}

// Below a frame too narrow for it beside the size fields, the label starts a row of its own at
// the left; opening again shows frame 1; Ctrl+S saves the frame on show.
void SequenceTest::openingShowsFrameOneAndSaveTakesTheFrameOnShow() {
    writeBytes(path("seq.yuv"), kThreeFrames);
    TForm1& form = showAndOpen(path("seq.yuv"));
    QVERIFY(frameLabel()->isVisible());
    QCOMPARE(frameLabel()->x(), 16);
    QVERIFY(frameLabel()->y() >= form.Edit_Width->height());
    QVERIFY(!candidateLabel()->isVisible());
    press(Qt::Key_End);
    recorders_->saveDialog.answers.push_back(path("saved.bmp"));
    QTest::keyClick(form.windowHandle(), Qt::Key_S, Qt::ControlModifier);
    const Bytes saved = readBytes(path("saved.bmp"));
    QCOMPARE(saved.size(), std::size_t{62});
    QCOMPARE(Bytes(saved.begin() + 54, saved.end()), (Bytes{30, 30, 30, 30, 30, 30, 0, 0}));

    recorders_->openDialog.answers.push_back(path("seq.yuv"));
    form.Open1->trigger();
    QCOMPARE(frameLabel()->text(), QStringLiteral("フレーム 1/3"));
    QCOMPARE(shownPixels(), (Bytes{10, 10, 10, 10, 10, 10}));

    // A file that cannot be opened leaves no frame label behind.
    recorders_->openDialog.answers.push_back(path("missing.yuv"));
    form.Open1->trigger();
    QVERIFY(!frameLabel()->isVisible());
}

// The four packed items, a separator and the seven planar ones, one exclusive group; each
// decodes the frame on show at once, in its layout. The bytes are those of a pixel pair with
// Cb 128, Cr 255, Y0 16 and Y1 255 in YUY2 order, which in UYVY order read as Cb 16, Y0 128,
// Cr 255, Y1 255 instead.
void SequenceTest::orderItemsDecodeTheFrameAgain() {
    writeBytes(path("yuy2.yuv"), {16, 128, 255, 255});
    TForm1& form = showAndOpen(path("yuy2.yuv"));
    tintora::FrameSequenceView& sequence = form.sequence();
    QCOMPARE(sequence.orderMenu()->title(), QStringLiteral("画素の並び(&P)"));
    QVERIFY(form.View1->actions().contains(sequence.orderMenu()->menuAction()));
    const QStringList names = {"UYVY", "YUY2", "YVYU", "VYUY", "",     "I420", "YV12",
                               "NV12", "NV21", "I422", "I444", "Y800", "",     "v210",
                               "Y210", "P010", "I010", "I210", "I410"};
    const QList<QAction*> items = sequence.orderMenu()->actions();
    QCOMPARE(items.size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(items[i]->isSeparator(), names[i].isEmpty());
        if (names[i].isEmpty()) {
            continue;
        }
        QCOMPARE(items[i]->text(), names[i]);
        QVERIFY(items[i]->isCheckable());
        QCOMPARE(items[i]->isChecked(), i == 0);
        QCOMPARE(items[i]->actionGroup(), items[0]->actionGroup());
    }
    QVERIFY(items[0]->actionGroup()->isExclusive());
    const Bytes asUyvy = shownPixels();
    sequence.orderItem(PixelOrder::Yuy2)->trigger();
    QVERIFY(sequence.orderItem(PixelOrder::Yuy2)->isChecked());
    QVERIFY(!sequence.orderItem(PixelOrder::Uyvy)->isChecked());
    // (16 + 178.05, 16 - 90.67, 16 - 0.15) and (255 + 178.05, 255 - 90.67, 255 - 0.15).
    QCOMPARE(shownPixels(), (Bytes{194, 0, 15, 255, 164, 254}));
    QCOMPARE(qRed(form.Image1->picture().pixel(0, 0)), 194);
    QVERIFY(asUyvy != shownPixels());
    sequence.orderItem(PixelOrder::Uyvy)->trigger();
    QCOMPARE(shownPixels(), asUyvy);
    QVERIFY(recorders_->log.empty());
}

void SequenceTest::orderSetting_data() {
    QTest::addColumn<QString>("stored");  // the [VIEW] section at start
    QTest::addColumn<PixelOrder>("order");
    QTest::newRow("missing") << "" << PixelOrder::Uyvy;
    QTest::newRow("YUY2") << "[VIEW]\nORDER=YUY2\n" << PixelOrder::Yuy2;
    QTest::newRow("VYUY") << "[VIEW]\nORDER=VYUY\n" << PixelOrder::Vyuy;
    QTest::newRow("lower case is unknown") << "[VIEW]\nORDER=yvyu\n" << PixelOrder::Uyvy;
    QTest::newRow("I420") << "[VIEW]\nORDER=I420\n" << PixelOrder::I420;
    QTest::newRow("NV21") << "[VIEW]\nORDER=NV21\n" << PixelOrder::Nv21;
    QTest::newRow("Y800") << "[VIEW]\nORDER=Y800\n" << PixelOrder::Y800;
    QTest::newRow("v210") << "[VIEW]\nORDER=v210\n" << PixelOrder::V210;
    QTest::newRow("P010") << "[VIEW]\nORDER=P010\n" << PixelOrder::P010;
    QTest::newRow("upper-case V210 is unknown") << "[VIEW]\nORDER=V210\n" << PixelOrder::Uyvy;
    QTest::newRow("lower case planar is unknown") << "[VIEW]\nORDER=nv12\n" << PixelOrder::Uyvy;
    QTest::newRow("another tool's name is unknown") << "[VIEW]\nORDER=yuv420p\n"
                                                    << PixelOrder::Uyvy;
    QTest::newRow("unknown") << "[VIEW]\nORDER=NV16\n" << PixelOrder::Uyvy;
}

void SequenceTest::formatSettingRoundTrip_data() {
    QTest::addColumn<PixelOrder>("order");
    QTest::addColumn<QString>("name");
    QTest::newRow("I420") << PixelOrder::I420 << "I420";
    QTest::newRow("YV12") << PixelOrder::Yv12 << "YV12";
    QTest::newRow("NV12") << PixelOrder::Nv12 << "NV12";
    QTest::newRow("NV21") << PixelOrder::Nv21 << "NV21";
    QTest::newRow("I422") << PixelOrder::I422 << "I422";
    QTest::newRow("I444") << PixelOrder::I444 << "I444";
    QTest::newRow("Y800") << PixelOrder::Y800 << "Y800";
    QTest::newRow("v210") << PixelOrder::V210 << "v210";
    QTest::newRow("Y210") << PixelOrder::Y210 << "Y210";
    QTest::newRow("P010") << PixelOrder::P010 << "P010";
    QTest::newRow("I010") << PixelOrder::I010 << "I010";
    QTest::newRow("I210") << PixelOrder::I210 << "I210";
    QTest::newRow("I410") << PixelOrder::I410 << "I410";
}

// The chosen item's name is what ORDER keeps, and the next window starts with it checked.
void SequenceTest::formatSettingRoundTrip() {
    QFETCH(PixelOrder, order);
    QFETCH(QString, name);
    TForm1& form = showAndOpen("", 352, 288);
    form.sequence().orderItem(order)->trigger();
    QVERIFY(form.close());
    QCOMPARE(fileLines(path("tintora.ini")),
             (QStringList{"[FORM]", "WIDTH=352", "HEIGHT=288", "[VIEW]", "ORDER=" + name,
                          "MATRIX=FIXED", "RATE=FILE", "LOOP=0", "SCOPE=HIST", "ZEBRA=0"}));
    form_.reset();
    TForm1& next = makeShownForm();
    QCOMPARE(next.sequence().order(), order);
    QVERIFY(next.sequence().orderItem(order)->isChecked());
    QVERIFY(!next.sequence().orderItem(PixelOrder::Uyvy)->isChecked());
}

void SequenceTest::planarFramesShowTheirLayout_data() {
    QTest::addColumn<QString>("format");      // ORDER at start
    QTest::addColumn<Bytes>("file");          // of 2 x 2 frames
    QTest::addColumn<QList<QRgb>>("pixels");  // (0, 0), (1, 0), (0, 1), (1, 1) of frame 1
    QTest::addColumn<int>("frames");
    // Y 145, Cb 54, Cr 34 gives (13, 237, 13); Y 49, Cb 82, Cr 202 (152, 12, 0); Y 100, Cb 106,
    // Cr 145 (123, 95, 60); Y 0, Cb 0, Cr 0 (0, 135, 0); grey chroma R = G = B = Y.
    const QRgb a = qRgb(13, 237, 13), b = qRgb(152, 12, 0), c = qRgb(123, 95, 60),
               d = qRgb(0, 135, 0);
    const Bytes luma = {145, 145, 145, 145};
    QTest::newRow("I420") << "I420" << Bytes{145, 145, 145, 145, 54, 34, 1, 2, 3, 4, 5, 6}
                          << QList<QRgb>{a, a, a, a} << 2;
    QTest::newRow("YV12") << "YV12" << Bytes{145, 145, 145, 145, 34, 54} << QList<QRgb>{a, a, a, a}
                          << 1;
    QTest::newRow("NV12") << "NV12" << Bytes{145, 145, 145, 145, 54, 34, 9}
                          << QList<QRgb>{a, a, a, a} << 2;
    QTest::newRow("NV21") << "NV21" << Bytes{145, 145, 145, 145, 34, 54} << QList<QRgb>{a, a, a, a}
                          << 1;
    QTest::newRow("I422") << "I422" << Bytes{145, 145, 49, 49, 54, 82, 34, 202}
                          << QList<QRgb>{a, a, b, b} << 1;
    QTest::newRow("I444") << "I444" << Bytes{145, 49, 100, 0, 54, 82, 106, 0, 34, 202, 145, 0}
                          << QList<QRgb>{a, b, c, d} << 1;
    QTest::newRow("Y800") << "Y800" << Bytes{10, 20, 30, 40, 50}
                          << QList<QRgb>{qRgb(10, 10, 10), qRgb(20, 20, 20), qRgb(30, 30, 30),
                                         qRgb(40, 40, 40)}
                          << 2;
}

// A 2 x 2 frame of each planar layout, the format chosen at start, read back from the picture on
// show; the frame count takes the format's frame bytes.
void SequenceTest::planarFramesShowTheirLayout() {
    QFETCH(QString, format);
    QFETCH(Bytes, file);
    QFETCH(QList<QRgb>, pixels);
    QFETCH(int, frames);
    writeBytes(path("frame.yuv"), file);
    TForm1& form =
        showAndOpen(path("frame.yuv"), 2, 2, "[VIEW]\nORDER=" + format.toStdString() + "\n");
    QCOMPARE(QString::fromStdString(std::string(pixelOrderName(form.sequence().order()))), format);
    const QImage& picture = form.Image1->picture();
    QCOMPARE(picture.size(), QSize(2, 2));
    const QList<QRgb> shown = {picture.pixel(0, 0), picture.pixel(1, 0), picture.pixel(0, 1),
                               picture.pixel(1, 1)};
    QCOMPARE(shown, pixels);
    Bytes buffer;
    for (const QRgb pixel : pixels) {
        buffer.insert(buffer.end(), {static_cast<std::uint8_t>(qRed(pixel)),
                                     static_cast<std::uint8_t>(qGreen(pixel)),
                                     static_cast<std::uint8_t>(qBlue(pixel))});
    }
    QCOMPARE(shownPixels(), buffer);
    QCOMPARE(frameLabel()->text(), QStringLiteral("フレーム 1/%1").arg(frames));
    QVERIFY(recorders_->log.empty());
}

// The order read at start is checked; at close ORDER is written after WIDTH and HEIGHT, with
// nothing else of the file changed.
void SequenceTest::orderSetting() {
    QFETCH(QString, stored);
    QFETCH(PixelOrder, order);
    TForm1& form = showAndOpen("", 352, 288, stored.toStdString());
    QCOMPARE(form.sequence().order(), order);
    QVERIFY(form.sequence().orderItem(order)->isChecked());
    form.sequence().orderItem(PixelOrder::Yvyu)->trigger();
    QVERIFY(form.close());
    QCOMPARE(fileLines(path("tintora.ini")),
             (QStringList{"[FORM]", "WIDTH=352", "HEIGHT=288", "[VIEW]", "ORDER=YVYU",
                          "MATRIX=FIXED", "RATE=FILE", "LOOP=0", "SCOPE=HIST", "ZEBRA=0"}));
}

void SequenceTest::candidateLabelAndItem_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("candidate");  // the label's text, empty when hidden
    QTest::addColumn<QSize>("typed");
    // Typed 3 x 3: five groups, 20 bytes a frame. 2 x 3 takes 12 bytes, 4 x 2 16, 352 x 288
    // 202752 and 176 x 144 50688.
    const QSize typed(3, 3);
    QTest::newRow("fits") << "clip_2x3.yuv" << 40 << "" << typed;
    QTest::newRow("name token") << "clip_2x3.yuv" << 36 << "サイズ候補: 2×3" << typed;
    QTest::newRow("name token that does not fill the length")
        << "clip_4x2.yuv" << 36 << "サイズ候補: 4×2" << typed;
    QTest::newRow("name token of the size on show") << "clip_3x3.yuv" << 30 << "" << typed;
    QTest::newRow("from the list") << "clip.yuv" << 50688 << "サイズ候補: 176×144" << typed;
    QTest::newRow("several in the list fit")
        << "clip.yuv" << 202752 << "サイズ候補: 352×288" << typed;
    // Typed 7 x 2: seven groups, 28 bytes, which 1920 x 1080 (4147200 bytes) is no multiple of.
    // Six 720 x 480 (691200) and five 720 x 576 (829440) frames fill it too; the largest wins.
    QTest::newRow("one full HD frame")
        << "clip.yuv" << 4147200 << "サイズ候補: 1920×1080" << QSize(7, 2);
    QTest::newRow("none") << "clip.yuv" << 36 << "" << typed;
    // A word naming a format: the candidate is of its frames, and names it. I420 3 x 3 takes
    // 9 + 2 x 2 x 2 = 17 bytes, 2 x 2 6; NV12 as I420.
    QTest::newRow("format and size from the name")
        << "clip_2x2_i420.yuv" << 24 << "サイズ候補: 2×2 I420" << typed;
    QTest::newRow("typed size fits in the name's format")
        << "clip_nv12.yuv" << 34 << "サイズ候補: 3×3 NV12" << typed;
    QTest::newRow("nothing fits in the name's format") << "clip_nv12.yuv" << 36 << "" << typed;
    QTest::newRow("name's format of the frames on show, typed size fits")
        << "clip_uyvy.yuv" << 40 << "" << typed;
    QTest::newRow("name's format of the frames on show")
        << "clip_2x3_UYVY.yuv" << 36 << "サイズ候補: 2×3" << typed;
}

void SequenceTest::candidateLabelAndItem() {
    QFETCH(QString, name);
    QFETCH(int, length);
    QFETCH(QString, candidate);
    QFETCH(QSize, typed);
    const std::string file = path(name.toUtf8().constData());
    writeBytes(file, Bytes(static_cast<std::size_t>(length), 128));
    TForm1& form = showAndOpen(file, typed.width(), typed.height());
    QCOMPARE(candidateLabel()->isVisible(), !candidate.isEmpty());
    QCOMPARE(form.sequence().candidateItem()->isEnabled(), !candidate.isEmpty());
    if (!candidate.isEmpty()) {
        QCOMPARE(candidateLabel()->text(), candidate);
        // After the frame label: a row below it, the frame being too narrow for both in one.
        QVERIFY(candidateLabel()->y() > frameLabel()->y());
        QCOMPARE(candidateLabel()->x(), frameLabel()->x());
    }
    QCOMPARE(form.FrameWidth, typed.width());  // the typed size is shown first
}

// Ctrl+G puts the candidate in the size fields and opens the file again at frame 1.
void SequenceTest::candidateOpensAtItsSize() {
    writeBytes(path("clip_2x3.yuv"), {128, 10, 128, 10, 128, 20, 128, 20, 128, 30, 128, 30});
    TForm1& form = showAndOpen(path("clip_2x3.yuv"), 3, 1);
    QCOMPARE(form.sequence().candidateItem()->text(), QStringLiteral("候補のサイズで開く(&G)"));
    QCOMPARE(form.sequence().candidateItem()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    press(Qt::Key_Right);
    QTest::keyClick(form.windowHandle(), Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(form.Edit_Width->text(), QStringLiteral("2"));
    QCOMPARE(form.Edit_Height->text(), QStringLiteral("3"));
    QCOMPARE(form.FrameWidth, 2);
    QCOMPARE(form.FrameHeight, 3);
    QCOMPARE(frameLabel()->text(), QStringLiteral("フレーム 1/1"));
    QVERIFY(!candidateLabel()->isVisible());
    QVERIFY(!form.sequence().candidateItem()->isEnabled());
    QCOMPARE(shownPixels(),
             (Bytes{10, 10, 10, 10, 10, 10, 20, 20, 20, 20, 20, 20, 30, 30, 30, 30, 30, 30}));
    QVERIFY(recorders_->log.empty());
}

// With a format in the name, Ctrl+G sets both the size and the format and opens the file again at
// frame 1: two NV12 2 x 2 frames of 6 bytes, grey chroma.
void SequenceTest::candidateSetsItsFormatToo() {
    writeBytes(path("clip_2x2_nv12.yuv"), {10, 20, 30, 40, 128, 128, 50, 60, 70, 80, 128, 128});
    TForm1& form = showAndOpen(path("clip_2x2_nv12.yuv"), 3, 1);
    QCOMPARE(candidateLabel()->text(), QStringLiteral("サイズ候補: 2×2 NV12"));
    press(Qt::Key_Right);
    QTest::keyClick(form.windowHandle(), Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(form.FrameWidth, 2);
    QCOMPARE(form.FrameHeight, 2);
    QCOMPARE(form.sequence().order(), PixelOrder::Nv12);
    QVERIFY(form.sequence().orderItem(PixelOrder::Nv12)->isChecked());
    QCOMPARE(frameLabel()->text(), QStringLiteral("フレーム 1/2"));
    QVERIFY(!candidateLabel()->isVisible());
    QCOMPARE(shownPixels(), (Bytes{10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40}));
    QVERIFY(recorders_->log.empty());
}

// A dropped name that is refused becomes current without being shown: the order items, the frame
// keys and Ctrl+G leave it alone and keep the frame on show.
void SequenceTest::refusedNameIsNotDecoded() {
    writeBytes(path("seq.yuv"), kThreeFrames);
    writeBytes(path("notes.txt"), {128, 99, 128, 99});
    TForm1& form = showAndOpen(path("seq.yuv"));
    form.WMDropFiles(path("notes.txt"));
    QCOMPARE(recorders_->messages.messages.size(), std::size_t{1});
    form.sequence().orderItem(PixelOrder::Yvyu)->trigger();
    press(Qt::Key_Right);
    press(Qt::Key_End);
    QCOMPARE(shownPixels(), (Bytes{10, 10, 10, 10, 10, 10}));
    QCOMPARE(frameLabel()->text(), QStringLiteral("フレーム 1/3"));
    QCOMPARE(recorders_->messages.messages.size(), std::size_t{1});
    QCOMPARE(recorders_->beeper.beeps, 0);
    // The order chosen meanwhile applies to the next file opened.
    recorders_->openDialog.answers.push_back(path("seq.yuv"));
    form.Open1->trigger();
    QCOMPARE(form.sequence().order(), PixelOrder::Yvyu);
}

// A cancelled open dialog turns folder stepping off, but the frames of the file on show can still
// be stepped through, without turning it on again.
void SequenceTest::cancelledOpenKeepsTheFrameKeys() {
    writeBytes(path("seq.yuv"), kThreeFrames);
    writeBytes(path("tail.yuv"), {128, 90, 128, 90});
    TForm1& form = showAndOpen(path("seq.yuv"));
    form.Open1->trigger();  // no answer scripted: cancelled
    QVERIFY(!form.FrameLoaded);

    struct Step {
        Qt::Key key;
        int frame;
    };
    for (const Step& step : {Step{Qt::Key_Right, 2}, Step{Qt::Key_End, 3}, Step{Qt::Key_Left, 2},
                             Step{Qt::Key_Home, 1}}) {
        press(step.key);
        const auto y = static_cast<std::uint8_t>(step.frame * 10);
        QCOMPARE(shownPixels(), (Bytes{y, y, y, y, y, y}));
        QCOMPARE(frameLabel()->text(), QStringLiteral("フレーム %1/3").arg(step.frame));
    }
    press(Qt::Key_Left);  // before the first
    QCOMPARE(recorders_->beeper.beeps, 1);
    press(Qt::Key_Space);
    QCOMPARE(form.CurrentFile, path("seq.yuv"));
    QCOMPARE(shownPixels(), (Bytes{10, 10, 10, 10, 10, 10}));
    QVERIFY(!form.FrameLoaded);
    QVERIFY(recorders_->messages.messages.empty());
}

void SequenceTest::returnInASizeFieldOpensAgain_data() {
    QTest::addColumn<bool>("height");     // Return in the height field, else the width field
    QTest::addColumn<bool>("cancelled");  // the open dialog was cancelled first
    QTest::newRow("width field") << false << false;
    QTest::newRow("height field") << true << false;
    QTest::newRow("after a cancelled open dialog") << false << true;
}

// Unlocked, the fields take a new size; Return opens the file on show again at it, at frame 1,
// and locks them, as choosing that file in the open dialog does.
void SequenceTest::returnInASizeFieldOpensAgain() {
    QFETCH(bool, height);
    QFETCH(bool, cancelled);
    writeBytes(path("seq.yuv"), kThreeFrames);
    writeBytes(path("tail.yuv"), {128, 90, 128, 90});
    TForm1& form = showAndOpen(path("seq.yuv"));
    press(Qt::Key_Right);
    if (cancelled) {
        form.Open1->trigger();  // no answer scripted: cancelled
    }
    form.Size1->trigger();
    QVERIFY(form.Edit_Width->isEnabled());
    // 4 x 1: two groups, 8 bytes, so the 12 bytes hold one frame and a half.
    form.Edit_Width->setText(QStringLiteral("4"));
    QLineEdit* field = height ? form.Edit_Height : form.Edit_Width;
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(form.FrameWidth, 4);
    QCOMPARE(form.FrameHeight, 1);
    QCOMPARE(frameLabel()->text(), QStringLiteral("フレーム 1/2"));
    QCOMPARE(shownPixels(), (Bytes{10, 10, 10, 10, 10, 10, 20, 20, 20, 20, 20, 20}));
    QVERIFY(!form.Edit_Width->isEnabled());
    QVERIFY(form.FrameLoaded);
    QCOMPARE(form.windowHandle()->title(), QString::fromStdString(path("seq.yuv")));
    QVERIFY(recorders_->log.empty());
    // A file opened again turns folder stepping on.
    press(Qt::Key_Space);
    QCOMPARE(form.CurrentFile, path("tail.yuv"));
}

// At start the fields are unlocked with no file on show: Return opens nothing.
void SequenceTest::returnWithNoFileOnShowDoesNothing() {
    TForm1& form = showAndOpen("", 4, 1);
    QVERIFY(form.Edit_Width->isEnabled());
    form.Edit_Width->setFocus();
    QTest::keyClick(form.Edit_Width, Qt::Key_Return);
    QVERIFY(!form.FrameLoaded);
    QVERIFY(form.Edit_Width->isEnabled());
    QVERIFY(recorders_->log.empty());
}

int main(int argc, char** argv) {
    tintora::TintoraApplication application(argc, argv);
    SequenceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "sequence_test.moc"
