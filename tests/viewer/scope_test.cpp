// Tests of the scope window: its item, key and settings, its place beside the window opposite the
// loupe, the statistics line and drawings of hand-made frames, and following the frame on show
// through steps, matrix changes and the reference flip.
#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <fstream>
#include <string>

#include "viewer/colour_matrix_view.h"
#include "viewer/loupe_window.h"
#include "viewer/scope_window.h"
#include "window_fixture.h"

using tintora::ColourMatrixId;
using tintora::ScopeKind;
using tintora::ScopeWindow;
using tintora::TForm1;
using tintora::testing::readBytes;
using tintora::testing::WindowFixture;
using tintora::testing::writeBytes;

namespace {

// Two 2 x 1 UYVY frames: Y 16 and 235 on grey, then Y 0 and 255 on grey.
const tintora::testing::Bytes kTwoFrames = {128, 16, 128, 235, 128, 0, 128, 255};

const char* const kFirstLine =
    "Y 16–235 平均 125.50  Cb 128–128 平均 128.00  Cr 128–128 平均 128.00  範囲外 0.00%  "
    "R103 0.00%";
const char* const kSecondLine =
    "Y 0–255 平均 127.50  Cb 128–128 平均 128.00  Cr 128–128 平均 128.00  範囲外 100.00%  "
    "R103 100.00%";

const QRgb kWhite = qRgb(255, 255, 255);

}  // namespace

class ScopeTest : public WindowFixture {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void itemOpensToolWindowAndCloses();
    void placedOppositeTheLoupe();
    void kindFromAndToSettings_data();
    void kindFromAndToSettings();
    void statisticsLineFollowsTheFrame();
    void drawsTheFramesCounts();
    void targetsFollowTheMatrix();
    void followsTheReferenceFlip();

  private:
    TForm1& showAndOpen(const std::string& settings = "");
    ScopeWindow& openScope() {
        QTest::keyClick(form_.get(), Qt::Key_K, Qt::ControlModifier);
        return *form_->scope().window();
    }
    QString lineText() const {
        QTextDocument document;
        document.setHtml(form_->scope().window()->statisticsLabel()->text());
        return document.toPlainText();
    }
};

void ScopeTest::init() {
    QVERIFY(setUpWindowTest());
}

void ScopeTest::cleanup() {
    tearDownWindowTest();
}

TForm1& ScopeTest::showAndOpen(const std::string& settings) {
    writeBytes(path("a.yuv"), kTwoFrames);
    TForm1& form = showWithSize(2, 1, settings);
    [[maybe_unused]] const bool opened = open(path("a.yuv"), 2, 1);
    return form;
}

void ScopeTest::itemOpensToolWindowAndCloses() {
    TForm1& form = showAndOpen();
    QAction* item = form.scope().item();
    QCOMPARE(item->text(), QStringLiteral("スコープ(&C)"));
    QVERIFY(item->isCheckable());
    // Right after the loupe in the view menu.
    const QList<QAction*> actions = form.View1->actions();
    QCOMPARE(actions.indexOf(item), actions.indexOf(form.Loupe1) + 1);
    QCOMPARE(form.scope().window(), nullptr);

    ScopeWindow& scope = openScope();
    QVERIFY(item->isChecked());
    QVERIFY(QTest::qWaitForWindowExposed(&scope));
    QCOMPARE(scope.windowTitle(), QStringLiteral("スコープ"));
    QVERIFY(scope.windowFlags().testFlag(Qt::Tool));
    QVERIFY(!scope.frameGeometry().intersects(form.frameGeometry()));
    QVERIFY(form.screen()->availableGeometry().contains(scope.frameGeometry()));
    const QStringList texts = {QStringLiteral("ヒストグラム"), QStringLiteral("波形"),
                               QStringLiteral("RGBパレード"), QStringLiteral("ベクトルスコープ")};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(scope.button(static_cast<ScopeKind>(i))->text(), texts[i]);
    }
    // Exclusive: choosing one leaves only it checked.
    QTest::mouseClick(scope.button(ScopeKind::Waveform), Qt::LeftButton);
    QVERIFY(scope.button(ScopeKind::Waveform)->isChecked());
    QVERIFY(!scope.button(ScopeKind::Histogram)->isChecked());
    QCOMPARE(form.scope().kind(), ScopeKind::Waveform);

    QVERIFY(scope.close());
    QVERIFY(!item->isChecked());
    item->trigger();
    QTRY_VERIFY(scope.isVisible());
    // Keys pressed in the scope step the frames as in the window.
    QTest::keyClick(&scope, Qt::Key_Right);
    QCOMPARE(lineText(), QString::fromUtf8(kSecondLine));
    item->trigger();
    QVERIFY(!scope.isVisible());
    QVERIFY(recorders_->log.empty());
}

void ScopeTest::placedOppositeTheLoupe() {
    // The 1920 x 1080 screen has room on both sides of a window in its middle.
    TForm1& form = showAndOpen();
    form.move(800, 100);
    QTRY_COMPARE(form.frameGeometry().topLeft(), QPoint(800, 100));
    QTest::keyClick(&form, Qt::Key_L, Qt::ControlModifier);
    tintora::LoupeWindow* loupe = form.loupe();
    QVERIFY(QTest::qWaitForWindowExposed(loupe));
    QVERIFY(loupe->frameGeometry().left() > form.frameGeometry().right());

    ScopeWindow& scope = openScope();
    QVERIFY(QTest::qWaitForWindowExposed(&scope));
    QVERIFY(scope.frameGeometry().right() < form.frameGeometry().left());
    QVERIFY(form.screen()->availableGeometry().contains(scope.frameGeometry()));

    // Opened first, the scope takes the right; the loupe then goes left.
    form.Loupe1->trigger();
    form.scope().item()->trigger();
    form.scope().item()->trigger();
    QTRY_VERIFY(scope.isVisible());
    QVERIFY(scope.frameGeometry().left() > form.frameGeometry().right());
    form.Loupe1->trigger();
    QTRY_VERIFY(loupe->isVisible());
    QVERIFY(loupe->frameGeometry().right() < form.frameGeometry().left());
}

void ScopeTest::kindFromAndToSettings_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<ScopeKind>("kind");
    QTest::addColumn<QString>("written");
    QTest::newRow("histogram") << "HIST" << ScopeKind::Histogram << "HIST";
    QTest::newRow("waveform") << "WAVE" << ScopeKind::Waveform << "WAVE";
    QTest::newRow("parade") << "PARADE" << ScopeKind::Parade << "PARADE";
    QTest::newRow("vectorscope") << "VECTOR" << ScopeKind::Vectorscope << "VECTOR";
    QTest::newRow("unknown") << "wave" << ScopeKind::Histogram << "HIST";
    QTest::newRow("absent") << "" << ScopeKind::Histogram << "HIST";
}

void ScopeTest::kindFromAndToSettings() {
    QFETCH(QString, setting);
    QFETCH(ScopeKind, kind);
    QFETCH(QString, written);
    const std::string line =
        setting.isEmpty() ? std::string() : "[VIEW]\nSCOPE=" + setting.toStdString() + "\n";
    TForm1& form = showAndOpen(line);
    QCOMPARE(form.scope().kind(), kind);
    ScopeWindow& scope = openScope();
    QVERIFY(scope.button(kind)->isChecked());
    form.close();
    const tintora::testing::Bytes saved = readBytes(path("tintora.ini"));
    const std::string text(saved.begin(), saved.end());
    QVERIFY2(text.find("\nSCOPE=" + written.toStdString() + "\n") != std::string::npos,
             text.c_str());
    // A new key follows LOOP.
    if (setting.isEmpty()) {
        QVERIFY2(text.find("LOOP=0\nSCOPE=HIST\n") != std::string::npos, text.c_str());
    }
}

void ScopeTest::statisticsLineFollowsTheFrame() {
    showAndOpen();
    ScopeWindow& scope = openScope();
    QCOMPARE(lineText(), QString::fromUtf8(kFirstLine));
    // Within the tolerance: no red.
    QVERIFY(!scope.statisticsLabel()->text().contains(QStringLiteral("color")));
    press(Qt::Key_Right);
    QCOMPARE(lineText(), QString::fromUtf8(kSecondLine));
    // Beyond 1 %: R103 and its figure in red, the rest as it was.
    QVERIFY(scope.statisticsLabel()->text().contains(
        QStringLiteral("<span style=\"color:#e00000\">R103 100.00%</span>")));
    press(Qt::Key_Left);
    QCOMPARE(lineText(), QString::fromUtf8(kFirstLine));
}

void ScopeTest::drawsTheFramesCounts() {
    showAndOpen();
    ScopeWindow& scope = openScope();
    // The waveform: columns 0 and 1 fill the left and right halves, Y 16 on row 255 - 16 and
    // 235 on row 255 - 235, each the tallest count, so white.
    QTest::mouseClick(scope.button(ScopeKind::Waveform), Qt::LeftButton);
    QCOMPARE(scope.view().pixel(0, 239), kWhite);
    QCOMPARE(scope.view().pixel(255, 239), kWhite);
    QCOMPARE(scope.view().pixel(256, 20), kWhite);
    QCOMPARE(scope.view().pixel(511, 20), kWhite);
    QVERIFY(scope.view().pixel(300, 239) != kWhite);
    QVERIFY(scope.view().pixel(100, 20) != kWhite);
    // The vectorscope: both pixels at (128, 128), in the middle of the 256 x 256 square centred
    // in the drawing.
    QTest::mouseClick(scope.button(ScopeKind::Vectorscope), Qt::LeftButton);
    QCOMPARE(scope.view().pixel(128 + 128, 255 - 128), kWhite);
    // The parade of the second frame: R, G and B of Y 0 on grey are 0 under the fixed
    // coefficients, of 255 all 255: the first column of each channel's waveform at row 255, the
    // second at row 0.
    press(Qt::Key_Right);
    QTest::mouseClick(scope.button(ScopeKind::Parade), Qt::LeftButton);
    for (const int left : {0, 171, 342}) {
        QVERIFY(scope.view().pixel(left, 255) != qRgb(0, 0, 0));
        QVERIFY(scope.view().pixel(left + 169, 0) != qRgb(0, 0, 0));
        QCOMPARE(scope.view().pixel(left + 169, 255), qRgb(0, 0, 0));
    }
    // The histogram: Y, R, G and B are 0 and 255 once each, so every curve reaches the top at
    // both ends, Y drawn last.
    QTest::mouseClick(scope.button(ScopeKind::Histogram), Qt::LeftButton);
    QCOMPARE(scope.view().pixel(0, 0), kWhite);
    QCOMPARE(scope.view().pixel(511, 0), kWhite);
    QCOMPARE(scope.view().pixel(256, 255), kWhite);
}

void ScopeTest::targetsFollowTheMatrix() {
    TForm1& form = showAndOpen("[VIEW]\nSCOPE=VECTOR\n");
    ScopeWindow& scope = openScope();
    // BT.709's 100 % red: Cb 102.34, Cr 240, its box's top-left corner at (128 + 102 - 5,
    // 255 - 240 - 5); BT.601's red (Cb 90.20) boxes columns 213 to 223 only.
    const QPoint corner(225, 10);
    QVERIFY(scope.view().pixel(corner) != qRgb(255, 0, 0));
    form.matrix().item(ColourMatrixId::Bt709Limited)->trigger();
    QCOMPARE(scope.view().pixel(corner), qRgb(255, 0, 0));
}

void ScopeTest::followsTheReferenceFlip() {
    showAndOpen();
    // The reference: its first frame is the file's second.
    writeBytes(path("ref.yuv"), {128, 0, 128, 255});
    recorders_->openDialog.answers.push_back(path("ref.yuv"));
    form_->reference().openItem()->trigger();
    openScope();
    QCOMPARE(lineText(), QString::fromUtf8(kFirstLine));
    QTest::keyClick(form_.get(), Qt::Key_R);
    QCOMPARE(lineText(), QString::fromUtf8(kSecondLine));
    // The difference picture has no samples: the file's frame is measured.
    QTest::keyClick(form_.get(), Qt::Key_D);
    QCOMPARE(lineText(), QString::fromUtf8(kFirstLine));
}

QTEST_MAIN(ScopeTest)
#include "scope_test.moc"
