// Tests of YUV4MPEG2 files in the window: the header's size and format on show, the frames behind
// the FRAME lines, a header that cannot be read, folder stepping onto one, and one as reference.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cstdint>
#include <string>

#include "window_fixture.h"

using tintora::PixelOrder;
using tintora::TForm1;
using tintora::testing::Bytes;
using tintora::testing::WindowFixture;
using tintora::testing::writeBytes;

namespace {

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes repeat(std::uint8_t value, std::size_t count) {
    return Bytes(count, value);
}

// 5 x 3 I420 frames: a Y plane of 15 bytes, then Cb and Cr planes of 3 x 2 each (27 bytes).
// Frame 1: Y 145, Cb 54, Cr 34, which the conversion makes (13, 237, 13). Frame 2: Y 50 with
// Cb = Cr = 128, grey 50.
const Bytes kFrame1 = repeat(145, 15) + repeat(54, 6) + repeat(34, 6);
const Bytes kFrame2 = repeat(50, 15) + repeat(128, 12);
const Bytes kHeader = text("YUV4MPEG2 W5 H3 F25:1 Ip A1:1 C420jpeg\n");

// A raw 2 x 1 UYVY frame, grey 20.
const Bytes kRawGrey = {128, 20, 128, 20};

}  // namespace

class Yuv4mpegWindowTest : public WindowFixture {
    Q_OBJECT

  private slots:
    void init() { QVERIFY(setUpWindowTest()); }
    void cleanup() { tearDownWindowTest(); }

    void headerGivesSizeFormatAndFrames_data();
    void headerGivesSizeFormatAndFrames();
    void unreadableHeaderIsRefused_data();
    void unreadableHeaderIsRefused();
    void tenBitHeaderShowsI010();
    void folderSteppingReachesY4mFiles();
    void referenceIsReadByItsHeader_data();
    void referenceIsReadByItsHeader();

  private:
    QRgb pixel(int x, int y) const { return form_->Image1->picture().pixel(x, y); }
};

void Yuv4mpegWindowTest::headerGivesSizeFormatAndFrames_data() {
    QTest::addColumn<Bytes>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRgb>("second");  // every pixel of frame 2

    QTest::newRow("plain FRAME lines")
        << kHeader + text("FRAME\n") + kFrame1 + text("FRAME\n") + kFrame2 << "clip.y4m"
        << qRgb(50, 50, 50);
    QTest::newRow("FRAME line with parameters")
        << kHeader + text("FRAME\n") + kFrame1 + text("FRAME Ib XTAG=1\n") + kFrame2 << "clip.y4m"
        << qRgb(50, 50, 50);
    // Y 50 with Cb = Cr = 255 (missing): R = 127 x 1.402 + 50 = 228.05, G = 50 - 43.70 - 90.67 < 0,
    // B = 127 x 1.7718 + 50 - 0.15 > 255.
    QTest::newRow("last frame cut short after its Y plane")
        << kHeader + text("FRAME\n") + kFrame1 + text("FRAME\n") + repeat(50, 15) << "clip.y4m"
        << qRgb(228, 0, 255);
    // Known by its first bytes, whatever its name; no C tag is I420.
    QTest::newRow("named .yuv, no C tag")
        << text("YUV4MPEG2 H3 W5\n") + text("FRAME\n") + kFrame1 + text("FRAME\n") + kFrame2
        << "clip_720x486_uyvy.yuv" << qRgb(50, 50, 50);
}

void Yuv4mpegWindowTest::headerGivesSizeFormatAndFrames() {
    QFETCH(Bytes, file);
    QFETCH(QString, name);
    QFETCH(QRgb, second);
    const std::string path = this->path(name.toUtf8().constData());
    writeBytes(path, file);
    TForm1& form = showWithSize(2, 1, "[VIEW]\nORDER=UYVY\n");
    openByDialog(path);

    QVERIFY(form.FrameLoaded);
    QCOMPARE(form.Edit_Width->text(), QStringLiteral("5"));
    QCOMPARE(form.Edit_Height->text(), QStringLiteral("3"));
    QVERIFY(form.sequence().orderItem(PixelOrder::I420)->isChecked());
    QVERIFY(!form.sequence().orderItem(PixelOrder::Uyvy)->isChecked());
    QCOMPARE(form.sequence().frameLabel()->text(), QStringLiteral("フレーム 1/2"));
    // The size is known: no candidate, whatever the name or length says.
    QCOMPARE(form.sequence().candidateLabel()->text(), QString());
    QVERIFY(!form.sequence().candidateItem()->isEnabled());
    QCOMPARE(form.Image1->picture().size(), QSize(5, 3));
    QCOMPARE(pixel(0, 0), qRgb(13, 237, 13));
    QCOMPARE(pixel(4, 2), qRgb(13, 237, 13));

    press(Qt::Key_Right);
    QCOMPARE(form.sequence().frameLabel()->text(), QStringLiteral("フレーム 2/2"));
    QCOMPARE(pixel(0, 0), second);
    QCOMPARE(pixel(4, 2), second);
    // The last frame: no further step.
    press(Qt::Key_Right);
    QCOMPARE(recorders_->beeper.beeps, 1);
    QCOMPARE(form.sequence().frameLabel()->text(), QStringLiteral("フレーム 2/2"));
    QVERIFY(recorders_->messages.messages.empty());
}

void Yuv4mpegWindowTest::unreadableHeaderIsRefused_data() {
    QTest::addColumn<Bytes>("file");
    QTest::newRow("no W") << text("YUV4MPEG2 H3 C420jpeg\nFRAME\n") + kFrame1;
    QTest::newRow("unknown C") << text("YUV4MPEG2 W5 H3 C411\nFRAME\n") + kFrame1;
    QTest::newRow("size refused") << text("YUV4MPEG2 W0 H3\nFRAME\n") + kFrame1;
    QTest::newRow("no line end") << text("YUV4MPEG2 W5 H3");
}

void Yuv4mpegWindowTest::unreadableHeaderIsRefused() {
    QFETCH(Bytes, file);
    writeBytes(path("grey.yuv"), kRawGrey);
    writeBytes(path("bad.y4m"), file);
    TForm1& form = showWithSize(2, 1);
    openByDialog(path("grey.yuv"));
    QVERIFY(form.FrameLoaded);
    openByDialog(path("bad.y4m"));

    // As for a file that cannot be opened: the message, no frame, no labels, the fields as typed.
    QCOMPARE(recorders_->messages.messages,
             std::vector<std::string>{"YUV4MPEG2 のヘッダーを読めませんでした"});
    QVERIFY(recorders_->messages.errors.empty());
    QVERIFY(!form.FrameLoaded);
    QVERIFY(form.FrameBuffer == nullptr);
    QVERIFY(!form.BMPS1->isEnabled());
    QCOMPARE(form.sequence().frameLabel()->text(), QString());
    QCOMPARE(form.Edit_Width->text(), QStringLiteral("2"));
    QCOMPARE(form.Edit_Height->text(), QStringLiteral("1"));
    QVERIFY(form.sequence().orderItem(PixelOrder::Uyvy)->isChecked());
}

// A 10-bit header: the I010 item checked, and the frame's 10-bit samples, four times those of
// frame 1 (Y 580, Cb 216, Cr 136 in little-endian words), give frame 1's colour.
void Yuv4mpegWindowTest::tenBitHeaderShowsI010() {
    Bytes frame;
    const auto words = [&frame](std::uint16_t value, int count) {
        for (int i = 0; i < count; ++i) {
            frame.push_back(static_cast<std::uint8_t>(value & 0xFF));
            frame.push_back(static_cast<std::uint8_t>(value >> 8));
        }
    };
    words(580, 15);
    words(216, 6);
    words(136, 6);
    writeBytes(path("ten.y4m"), text("YUV4MPEG2 W5 H3 C420p10\nFRAME\n") + frame);
    TForm1& form = showWithSize(2, 1);
    openByDialog(path("ten.y4m"));
    QVERIFY(form.FrameLoaded);
    QVERIFY(form.sequence().orderItem(PixelOrder::I010)->isChecked());
    QCOMPARE(form.Image1->picture().size(), QSize(5, 3));
    QCOMPARE(pixel(0, 0), qRgb(13, 237, 13));
    QCOMPARE(pixel(4, 2), qRgb(13, 237, 13));
    QVERIFY(recorders_->messages.messages.empty());
}

void Yuv4mpegWindowTest::folderSteppingReachesY4mFiles() {
    writeBytes(path("a.yuv"), kRawGrey);
    writeBytes(path("b.Y4M"), kHeader + text("FRAME\n") + kFrame1);
    writeBytes(path("c.txt"), kRawGrey);
    TForm1& form = showWithSize(2, 1);
    openByDialog(path("a.yuv"));
    QCOMPARE(pixel(0, 0), qRgb(20, 20, 20));

    press(Qt::Key_Space);
    QCOMPARE(form.CurrentFile, path("b.Y4M"));
    QVERIFY(form.FrameLoaded);
    QCOMPARE(form.Edit_Width->text(), QStringLiteral("5"));
    QCOMPARE(form.Image1->picture().size(), QSize(5, 3));
    QCOMPARE(pixel(2, 1), qRgb(13, 237, 13));
    // c.txt is no frame file: the next step wraps round to a.yuv.
    press(Qt::Key_Space);
    QCOMPARE(form.CurrentFile, path("a.yuv"));
    QCOMPARE(recorders_->messages.messages, std::vector<std::string>{"順方向最後です"});
}

void Yuv4mpegWindowTest::referenceIsReadByItsHeader_data() {
    QTest::addColumn<Bytes>("reference");
    QTest::addColumn<QString>("psnr");

    QTest::newRow("same frames") << kHeader + text("FRAME\n") + kFrame1 + text("FRAME\n") + kFrame2
                                 << "PSNR Y=inf Cb=inf Cr=inf";
    QTest::newRow("second frame cut short")
        << kHeader + text("FRAME\n") + kFrame1 + text("FRAME\n") + repeat(50, 15)
        << "PSNR Y=inf Cb=inf Cr=inf  参照の長さが合いません";
    // Frames of another size or format hold nothing to compare with.
    QTest::newRow("another size") << text("YUV4MPEG2 W4 H3\nFRAME\n") + repeat(145, 24)
                                  << "PSNR 参照にフレームがありません";
    QTest::newRow("another format") << text("YUV4MPEG2 W5 H3 C444\nFRAME\n") + repeat(145, 45)
                                    << "PSNR 参照にフレームがありません";
    // A raw reference is read at the header's size and format of the frame on show.
    QTest::newRow("raw") << kFrame1 + kFrame2 << "PSNR Y=inf Cb=inf Cr=inf";
}

void Yuv4mpegWindowTest::referenceIsReadByItsHeader() {
    QFETCH(Bytes, reference);
    QFETCH(QString, psnr);
    writeBytes(path("a.y4m"), kHeader + text("FRAME\n") + kFrame1 + text("FRAME\n") + kFrame2);
    writeBytes(path("ref.y4m"), reference);
    TForm1& form = showWithSize(2, 1);
    openByDialog(path("a.y4m"));
    recorders_->openDialog.answers.push_back(path("ref.y4m"));
    form.reference().openItem()->trigger();

    QVERIFY(form.reference().active());
    QCOMPARE(form.reference().psnrLabel()->text(), psnr);
    QVERIFY(recorders_->messages.messages.empty());
}

QTEST_MAIN(Yuv4mpegWindowTest)
#include "yuv4mpeg_window_test.moc"
