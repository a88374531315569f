// Tests of the colour matrix in the window: the submenu's items and place, the MATRIX setting, and
// the frame on show, the reference's and the loupe's pixel decoded again under a chosen matrix.
#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <cstdint>
#include <string>

#include "viewer/colour_matrix_view.h"
#include "viewer/frame_sequence_view.h"
#include "viewer/loupe_window.h"
#include "viewer/reference_view.h"
#include "window_fixture.h"

using tintora::ColourMatrixId;
using tintora::TForm1;
using tintora::testing::Bytes;
using tintora::testing::fileLines;
using tintora::testing::readBytes;
using tintora::testing::WindowFixture;
using tintora::testing::writeBytes;

Q_DECLARE_METATYPE(ColourMatrixId)

namespace {

// One pixel pair of 75 % yellow, Y 168, Cb 44, Cr 136, as UYVY.
const Bytes kYellow = {44, 168, 136, 168};
// And of 75 % cyan, Y 145, Cb 147, Cr 44.
const Bytes kCyan = {147, 145, 44, 145};

}  // namespace

class ColourMatrixTest : public WindowFixture {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void itemsFollowTheOrderMenu();
    void setting_data();
    void setting();
    void knownPixelUnderEachMatrix_data();
    void knownPixelUnderEachMatrix();
    void referenceAndLoupeFollow();

  private:
    QRgb shownPixel(int x) const { return form_->Image1->picture().pixel(x, 0); }
    tintora::ColourMatrixView& matrices() const { return form_->matrix(); }
};

void ColourMatrixTest::init() {
    QVERIFY(setUpWindowTest(true));
}

void ColourMatrixTest::cleanup() {
    tearDownWindowTest();
}

// "色の変換(&M)" comes right after "画素の並び(&P)" in 表示, with the seven exclusive items in
// order and the fixed coefficients checked.
void ColourMatrixTest::itemsFollowTheOrderMenu() {
    TForm1& form = showWithSize(2, 1);
    QMenu* menu = matrices().menu();
    QCOMPARE(menu->title(), QStringLiteral("色の変換(&M)"));
    const QList<QAction*> viewItems = form.View1->actions();
    const qsizetype order = viewItems.indexOf(form.sequence().orderMenu()->menuAction());
    QVERIFY(order >= 0);
    QCOMPARE(viewItems.value(order + 1), menu->menuAction());
    QCOMPARE(viewItems.value(order + 2), form.sequence().candidateItem());
    const QStringList names = {"固定係数",          "BT.601 リミテッド", "BT.601 フル",
                               "BT.709 リミテッド", "BT.709 フル",       "BT.2020 リミテッド",
                               "BT.2020 フル"};
    const QList<QAction*> items = menu->actions();
    QCOMPARE(items.size(), names.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        QCOMPARE(items[i]->text(), names[i]);
        QVERIFY(items[i]->isCheckable());
        QCOMPARE(items[i]->isChecked(), i == 0);
        QVERIFY(items[i]->actionGroup() != nullptr && items[i]->actionGroup()->isExclusive());
    }
    items[5]->trigger();
    QVERIFY(items[5]->isChecked());
    QVERIFY(!items[0]->isChecked());
    QCOMPARE(matrices().matrix().id, ColourMatrixId::Bt2020Limited);
}

void ColourMatrixTest::setting_data() {
    QTest::addColumn<QString>("stored");  // the [VIEW] section at start
    QTest::addColumn<ColourMatrixId>("matrix");
    QTest::newRow("missing") << "" << ColourMatrixId::Fixed;
    QTest::newRow("older file with ORDER only") << "[VIEW]\nORDER=YUY2\n" << ColourMatrixId::Fixed;
    QTest::newRow("FIXED") << "[VIEW]\nORDER=UYVY\nMATRIX=FIXED\n" << ColourMatrixId::Fixed;
    QTest::newRow("BT601L") << "[VIEW]\nORDER=UYVY\nMATRIX=BT601L\n"
                            << ColourMatrixId::Bt601Limited;
    QTest::newRow("BT2020F") << "[VIEW]\nORDER=YUY2\nMATRIX=BT2020F\n"
                             << ColourMatrixId::Bt2020Full;
    QTest::newRow("lower case is unknown") << "[VIEW]\nORDER=UYVY\nMATRIX=bt709l\n"
                                           << ColourMatrixId::Fixed;
    QTest::newRow("unknown") << "[VIEW]\nORDER=UYVY\nMATRIX=BT2100\n" << ColourMatrixId::Fixed;
}

// The matrix read at start is checked; at close MATRIX is written right after ORDER, with nothing
// else of the file changed.
void ColourMatrixTest::setting() {
    QFETCH(QString, stored);
    QFETCH(ColourMatrixId, matrix);
    showWithSize(352, 288, stored.toStdString());
    QCOMPARE(matrices().matrix().id, matrix);
    QVERIFY(matrices().item(matrix)->isChecked());
    const QString order = stored.contains("ORDER=YUY2") ? "ORDER=YUY2" : "ORDER=UYVY";
    matrices().item(ColourMatrixId::Bt709Full)->trigger();
    QVERIFY(form_->close());
    QCOMPARE(fileLines(path("tintora.ini")),
             (QStringList{"[FORM]", "WIDTH=352", "HEIGHT=288", "[VIEW]", order, "MATRIX=BT709F",
                          "RATE=FILE", "LOOP=0", "SCOPE=HIST", "ZEBRA=0"}));
}

void ColourMatrixTest::knownPixelUnderEachMatrix_data() {
    QTest::addColumn<ColourMatrixId>("matrix");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    // 75 % yellow, Y 168, Cb 44, Cr 136 (db = -84, dr = 8). Fixed coefficients, truncated:
    // 168 + 1.402 x 8 = 179.2, 168 + 0.3441 x 84 - 0.7139 x 8 = 191.2, 168 - 1.7718 x 84 -
    // 0.0012 x 8 = 19.2. BT.709 limited: 191.83, 191.14 and 0.045 (see the converter's tests).
    // BT.709 full, 255 x channel + 1/2: 168 + 1.5748 x 8 + 0.5 = 181.10; 168 + 0.187324 x 84 -
    // 0.468124 x 8 + 0.5 = 180.49; 168 - 1.8556 x 84 + 0.5 = 12.63.
    QTest::newRow("固定係数") << ColourMatrixId::Fixed << 179 << 191 << 19;
    QTest::newRow("BT.601 リミテッド") << ColourMatrixId::Bt601Limited << 190 << 203 << 8;
    QTest::newRow("BT.601 フル") << ColourMatrixId::Bt601Full << 179 << 191 << 19;
    QTest::newRow("BT.709 リミテッド") << ColourMatrixId::Bt709Limited << 191 << 191 << 0;
    QTest::newRow("BT.709 フル") << ColourMatrixId::Bt709Full << 181 << 180 << 12;
    QTest::newRow("BT.2020 リミテッド") << ColourMatrixId::Bt2020Limited << 190 << 188 << 0;
    QTest::newRow("BT.2020 フル") << ColourMatrixId::Bt2020Full << 180 << 177 << 10;
}

// Choosing the item decodes the frame on show again: the buffer and the picture on screen hold
// the worked-out colour, the frame and the fields stay as they were.
void ColourMatrixTest::knownPixelUnderEachMatrix() {
    QFETCH(ColourMatrixId, matrix);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    writeBytes(path("yellow.yuv"), kYellow);
    TForm1& form = showWithSize(2, 1);
    // Another matrix first, so that every row changes the frame on show.
    const ColourMatrixId other = matrix == ColourMatrixId::Bt709Limited
                                     ? ColourMatrixId::Bt2020Full
                                     : ColourMatrixId::Bt709Limited;
    matrices().item(other)->trigger();
    QVERIFY(open(path("yellow.yuv"), 2, 1));
    matrices().item(matrix)->trigger();
    QCOMPARE(Bytes(form.FrameBuffer, form.FrameBuffer + 6),
             (Bytes{std::uint8_t(red), std::uint8_t(green), std::uint8_t(blue), std::uint8_t(red),
                    std::uint8_t(green), std::uint8_t(blue)}));
    QCOMPARE(shownPixel(1), qRgb(red, green, blue));
    QVERIFY(form.FrameLoaded);
    QVERIFY(!form.Edit_Width->isEnabled());
    QVERIFY(recorders_->messages.messages.empty());
    QVERIFY(recorders_->log.empty());
}

// With a reference set, a new matrix reads the reference's frame again under it, so that R shows
// it, D the difference of the two, and the loupe the new colours.
void ColourMatrixTest::referenceAndLoupeFollow() {
    writeBytes(path("yellow.yuv"), kYellow);
    writeBytes(path("cyan.yuv"), kCyan);
    TForm1& form = showWithSize(2, 1);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(open(path("yellow.yuv"), 2, 1));
    recorders_->openDialog.answers.push_back(path("cyan.yuv"));
    form.reference().openItem()->trigger();
    QVERIFY(form.reference().active());
    form.Loupe1->trigger();

    matrices().item(ColourMatrixId::Bt709Limited)->trigger();
    // Cyan under BT.709 limited: R 0, G 191, B 190.
    const tintora::ReferenceFrame& reference = form.reference().frame();
    QCOMPARE(Bytes(reference.rgb(), reference.rgb() + 3), (Bytes{0, 191, 190}));
    press(Qt::Key_R);
    QCOMPARE(shownPixel(0), qRgb(0, 191, 190));
    press(Qt::Key_D);
    // 128 + 4 x (191 - 0), 128 + 4 x (191 - 191), 128 + 4 x (0 - 190), clamped.
    QCOMPARE(shownPixel(0), qRgb(255, 128, 0));
    QCOMPARE(form.loupe()->textLabel()->text(),
             QStringLiteral("(0, 0)  Y=168 Cb=44 Cr=136  R=191 G=191 B=0"));
    QVERIFY(recorders_->messages.messages.empty());
}

int main(int argc, char** argv) {
    tintora::TintoraApplication application(argc, argv);
    ColourMatrixTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "colour_matrix_test.moc"
