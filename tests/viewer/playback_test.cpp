// Tests of playback in the window: the menu, its key and settings, the end of a file's frames and
// of a folder's files with and without loop, the actions that stop it, a file cut short while
// playing, and closing while the workers read. The clock is the test's own: frames come due only
// when the test moves it on.
#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>
#include <QtDebug>

#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "viewer/frame_sequence_view.h"
#include "viewer/playback_view.h"
#include "viewer/reference_view.h"
#include "window_fixture.h"

using tintora::PlaybackView;
using tintora::PlayRateId;
using tintora::PlayTime;
using tintora::TForm1;
using tintora::testing::Bytes;
using tintora::testing::fileLines;
using tintora::testing::readBytes;
using tintora::testing::WindowFixture;
using tintora::testing::writeBytes;

Q_DECLARE_METATYPE(PlayRateId)
Q_DECLARE_METATYPE(std::string)

namespace {

// Grey 2 x 1 frames of Y 10, 20 and 30, which show as R = G = B = Y.
Bytes greyFrame(std::uint8_t y) {
    return {128, y, 128, y};
}
const Bytes kThreeFrames = {128, 10, 128, 10, 128, 20, 128, 20, 128, 30, 128, 30};

// A frame's interval at 30 frames a second, the rate of a headerless file, with a little to
// spare.
constexpr PlayTime kStep = std::chrono::milliseconds(34);

}  // namespace

class PlaybackTest : public WindowFixture {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void menuAfterTheViewMenu();
    void settings_data();
    void settings();
    void rateLabel_data();
    void rateLabel();
    void measuredRateReachesTheLabel();
    void fileFramesToTheEnd_data();
    void fileFramesToTheEnd();
    void folderFilesToTheEnd_data();
    void folderFilesToTheEnd();
    void actionsWhilePlaying_data();
    void actionsWhilePlaying();
    void comparisonWhilePlaying();
    void saveWhilePlayingTakesTheFrameOnShow();
    void fileCutShortWhilePlaying();
    void closingWhileTheWorkersRead();

  private:
    PlaybackView& playback() const { return form_->playback(); }
    // Shows the window with the test's clock, loop as given.
    TForm1& showPlayable(bool loop) {
        TForm1& form = showWithSize(2, 1);
        form.playback().setClock([this] { return now_; });
        form.playback().setLoop(loop);
        return form;
    }
    // Moves the clock on one frame and waits (boundedly) for the frame label to read `label`.
    bool nextFrameShows(const QString& label) {
        now_ += kStep;
        playback().tick();
        const auto text = [this] { return form_->sequence().frameLabel()->text(); };
        if (!QTest::qWaitFor([&] { return text() == label; }, 5000)) {
            qWarning() << "frame label" << text() << "where" << label << "was expected";
        }
        return text() == label;
    }
    QString caption() const { return form_->windowTitle(); }

    PlayTime now_{std::chrono::seconds(1000)};
};

void PlaybackTest::init() {
    QVERIFY(setUpWindowTest());
    now_ = std::chrono::seconds(1000);
}

void PlaybackTest::cleanup() {
    tearDownWindowTest();
}

// "再生(&L)" follows "表示(&V)" on the menu bar: the play item on P, the loop item unchecked, and
// the exclusive rates with the file's value checked.
void PlaybackTest::menuAfterTheViewMenu() {
    TForm1& form = showWithSize(2, 1);
    const QList<QAction*> bar = form.MainMenu1->actions();
    const qsizetype view = bar.indexOf(form.View1->menuAction());
    QVERIFY(view >= 0);
    QCOMPARE(bar.value(view + 1), playback().menu()->menuAction());
    QCOMPARE(playback().menu()->title(), QStringLiteral("再生(&L)"));
    const QList<QAction*> items = playback().menu()->actions();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0]->text(), QStringLiteral("再生/一時停止(&P)"));
    QCOMPARE(items[0]->shortcut(), QKeySequence(Qt::Key_P));
    QCOMPARE(items[1]->text(), QStringLiteral("ループ再生(&O)"));
    QVERIFY(items[1]->isCheckable());
    QVERIFY(!items[1]->isChecked());
    QCOMPARE(items[2]->menu(), playback().rateMenu());
    QCOMPARE(playback().rateMenu()->title(), QStringLiteral("フレームレート(&F)"));
    QStringList texts;
    for (QAction* item : playback().rateMenu()->actions()) {
        QVERIFY(item->isCheckable());
        QCOMPARE(item->actionGroup()->isExclusive(), true);
        texts << item->text();
    }
    QCOMPARE(texts, (QStringList{"ファイルの値", "23.976", "24", "25", "29.97", "30", "50", "59.94",
                                 "60", "120", "最大"}));
    QVERIFY(playback().rateItem(PlayRateId::File)->isChecked());
    QVERIFY(!playback().playing());
}

void PlaybackTest::settings_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<PlayRateId>("rate");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<QString>("written");
    QTest::newRow("missing") << "" << PlayRateId::File << false << "RATE=FILE,LOOP=0";
    QTest::newRow("max, loop") << "RATE=MAX\nLOOP=1\n"
                               << PlayRateId::Max << true << "RATE=MAX,LOOP=1";
    QTest::newRow("29.97") << "RATE=29.97\nLOOP=0\n"
                           << PlayRateId::R2997 << false << "RATE=29.97,LOOP=0";
    QTest::newRow("23.976") << "RATE=23.976\n"
                            << PlayRateId::R23976 << false << "RATE=23.976,LOOP=0";
    QTest::newRow("unknown values") << "RATE=fast\nLOOP=yes\n"
                                    << PlayRateId::File << false << "RATE=FILE,LOOP=0";
    QTest::newRow("menu text") << "RATE=最大\nLOOP=2\n"
                               << PlayRateId::File << false << "RATE=FILE,LOOP=0";
}

// RATE and LOOP are read into the menu and written after the keys already in [VIEW].
void PlaybackTest::settings() {
    QFETCH(QString, stored);
    QFETCH(PlayRateId, rate);
    QFETCH(bool, loop);
    QFETCH(QString, written);
    TForm1& form = showWithSize(2, 1, "[VIEW]\nORDER=UYVY\nMATRIX=FIXED\n" + stored.toStdString());
    QVERIFY(playback().rateItem(rate)->isChecked());
    QCOMPARE(playback().loopItem()->isChecked(), loop);
    QVERIFY(form.close());
    const QStringList lines = fileLines(path("tintora.ini"));
    const qsizetype view = lines.indexOf(QStringLiteral("[VIEW]"));
    QVERIFY(view >= 0);
    const QStringList viewKeys = lines.mid(view + 1);
    QCOMPARE(viewKeys.join(QLatin1Char(',')),
             "ORDER=UYVY,MATRIX=FIXED," + written + ",SCOPE=HIST,ZEBRA=0");
}

void PlaybackTest::rateLabel_data() {
    QTest::addColumn<std::string>("header");
    QTest::addColumn<PlayRateId>("rate");
    QTest::addColumn<QString>("label");
    QTest::newRow("headerless file")
        << std::string() << PlayRateId::File << QStringLiteral("再生 0.00/30 fps");
    QTest::newRow("F25:1") << std::string("YUV4MPEG2 W2 H2 F25:1 C420\n") << PlayRateId::File
                           << QStringLiteral("再生 0.00/25 fps");
    QTest::newRow("F30000:1001") << std::string("YUV4MPEG2 W2 H2 F30000:1001 C420\n")
                                 << PlayRateId::File << QStringLiteral("再生 0.00/29.97 fps");
    QTest::newRow("no F tag") << std::string("YUV4MPEG2 W2 H2 C420\n") << PlayRateId::File
                              << QStringLiteral("再生 0.00/30 fps");
    QTest::newRow("F25:1 at 59.94") << std::string("YUV4MPEG2 W2 H2 F25:1 C420\n")
                                    << PlayRateId::R5994 << QStringLiteral("再生 0.00/59.94 fps");
    QTest::newRow("headerless at max")
        << std::string() << PlayRateId::Max << QStringLiteral("再生 0.00/最大 fps");
}

// The label names the chosen rate: a YUV4MPEG2 file's own F tag, 30 for other files, the menu's.
void PlaybackTest::rateLabel() {
    QFETCH(std::string, header);
    QFETCH(PlayRateId, rate);
    QFETCH(QString, label);
    // Looping, so that the fastest rate is still playing when the label is read.
    showPlayable(true);
    playback().setRate(rate);
    if (header.empty()) {
        writeBytes(path("clip.yuv"), kThreeFrames);
        openByDialog(path("clip.yuv"));
    } else {
        // Three 2 x 2 I420 frames.
        Bytes bytes(header.begin(), header.end());
        for (int frame = 0; frame < 3; ++frame) {
            const std::string line = "FRAME\n";
            bytes.insert(bytes.end(), line.begin(), line.end());
            bytes.insert(bytes.end(), {50, 50, 50, 50, 128, 128});
        }
        writeBytes(path("clip.y4m"), bytes);
        openByDialog(path("clip.y4m"));
    }
    QCOMPARE(form_->sequence().frameLabel()->text(), QStringLiteral("フレーム 1/3"));
    press(Qt::Key_P);
    QVERIFY(playback().playing());
    QCOMPARE(playback().label()->text(), label);
}

// Frames 34 ms apart measure 29.41 frames a second (1 / 0.034), which the label shows once it is
// renewed.
void PlaybackTest::measuredRateReachesTheLabel() {
    showPlayable(true);
    writeBytes(path("clip.yuv"), kThreeFrames);
    openByDialog(path("clip.yuv"));
    press(Qt::Key_P);
    for (int i = 0; i < 9; ++i) {
        QVERIFY(nextFrameShows(QStringLiteral("フレーム %1/3").arg((i + 1) % 3 + 1)));
    }
    QCOMPARE(playback().label()->text(), QStringLiteral("再生 29.41/30 fps"));
    // The label follows the frame label in the strip.
    const QPoint rate = playback().label()->pos();
    const QPoint frame = form_->sequence().frameLabel()->pos();
    QVERIFY(rate.y() > frame.y() || (rate.y() == frame.y() && rate.x() > frame.x()));
}

void PlaybackTest::fileFramesToTheEnd_data() {
    QTest::addColumn<bool>("loop");
    QTest::newRow("no loop") << false;
    QTest::newRow("loop") << true;
}

// From frame 1 of a three-frame file P plays 2 and 3; then it stops on 3 with one beep, or goes
// on from frame 1.
void PlaybackTest::fileFramesToTheEnd() {
    QFETCH(bool, loop);
    showPlayable(loop);
    writeBytes(path("clip.yuv"), kThreeFrames);
    openByDialog(path("clip.yuv"));
    press(Qt::Key_P);
    QVERIFY(playback().playing());
    QCOMPARE(playback().label()->text(), QStringLiteral("再生 0.00/30 fps"));
    QVERIFY(!playback().label()->isHidden());
    QVERIFY(nextFrameShows(QStringLiteral("フレーム 2/3")));
    QCOMPARE(qRed(form_->Image1->picture().pixel(0, 0)), 20);
    QVERIFY(nextFrameShows(QStringLiteral("フレーム 3/3")));
    if (!loop) {
        QVERIFY(!playback().playing());
        QCOMPARE(recorders_->log, (tintora::testing::EventLog{"beep"}));
        QVERIFY(playback().label()->isHidden());
        return;
    }
    QVERIFY(nextFrameShows(QStringLiteral("フレーム 1/3")));
    QCOMPARE(qRed(form_->Image1->picture().pixel(0, 0)), 10);
    QVERIFY(playback().playing());
    QVERIFY(recorders_->log.empty());
    press(Qt::Key_P);
    QVERIFY(!playback().playing());
    QVERIFY(playback().label()->isHidden());
}

void PlaybackTest::folderFilesToTheEnd_data() {
    QTest::addColumn<bool>("loop");
    QTest::newRow("no loop") << false;
    QTest::newRow("loop") << true;
}

// A one-frame file plays the folder's frame files in Space's order, without the wrap message.
void PlaybackTest::folderFilesToTheEnd() {
    QFETCH(bool, loop);
    showPlayable(loop);
    writeBytes(path("a.yuv"), greyFrame(10));
    writeBytes(path("b.yuv"), greyFrame(20));
    writeBytes(path("c.yuv"), greyFrame(30));
    openByDialog(path("a.yuv"));
    press(Qt::Key_P);
    QVERIFY(playback().playing());
    for (const char* name : {"b.yuv", "c.yuv"}) {
        now_ += kStep;
        playback().tick();
        QTRY_COMPARE_WITH_TIMEOUT(caption(), QString::fromStdString(path(name)), 5000);
    }
    QCOMPARE(qRed(form_->Image1->picture().pixel(0, 0)), 30);
    QCOMPARE(form_->CurrentFile, path("c.yuv"));
    if (!loop) {
        QVERIFY(!playback().playing());
        QCOMPARE(recorders_->log, (tintora::testing::EventLog{"beep"}));
        return;
    }
    now_ += kStep;
    playback().tick();
    QTRY_COMPARE_WITH_TIMEOUT(caption(), QString::fromStdString(path("a.yuv")), 5000);
    QCOMPARE(qRed(form_->Image1->picture().pixel(0, 0)), 10);
    QVERIFY(playback().playing());
    QVERIFY(recorders_->log.empty());
}

void PlaybackTest::actionsWhilePlaying_data() {
    QTest::addColumn<std::function<void(PlaybackTest&)>>("action");
    QTest::addColumn<bool>("stops");
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return std::function<void(PlaybackTest&)>([k, modifiers](PlaybackTest& test) {
            QTest::keyClick(test.form_->windowHandle(), k, modifiers);
        });
    };
    QTest::newRow("P") << key(Qt::Key_P) << true;
    QTest::newRow("Space") << key(Qt::Key_Space) << true;
    QTest::newRow("Backspace") << key(Qt::Key_Backspace) << true;
    QTest::newRow("Right") << key(Qt::Key_Right) << true;
    QTest::newRow("Left") << key(Qt::Key_Left) << true;
    QTest::newRow("Page Down") << key(Qt::Key_PageDown) << true;
    QTest::newRow("Page Up") << key(Qt::Key_PageUp) << true;
    QTest::newRow("Home") << key(Qt::Key_Home) << true;
    QTest::newRow("End") << key(Qt::Key_End) << true;
    QTest::newRow("open, cancelled")
        << std::function<void(PlaybackTest&)>([](PlaybackTest& t) { t.form_->Open1->trigger(); })
        << true;
    QTest::newRow("drop") << std::function<void(PlaybackTest&)>([](PlaybackTest& t) {
        t.form_->WMDropFiles(t.path("clip.yuv"));
    }) << true;
    QTest::newRow("size unlocked") << key(Qt::Key_X, Qt::ControlModifier) << true;
    QTest::newRow("size typed") << std::function<void(PlaybackTest&)>([](PlaybackTest& t) {
        t.form_->guarded([&t] { t.form_->SizeFieldReturn(); });
    }) << true;
    QTest::newRow("format") << std::function<void(PlaybackTest&)>([](PlaybackTest& t) {
        t.form_->sequence().orderItem(tintora::PixelOrder::Yuy2)->trigger();
    }) << true;
    QTest::newRow("matrix") << std::function<void(PlaybackTest&)>([](PlaybackTest& t) {
        t.form_->matrix().item(tintora::ColourMatrixId::Bt709Limited)->trigger();
    }) << true;
    QTest::newRow("Ctrl+S") << key(Qt::Key_S, Qt::ControlModifier) << true;
    QTest::newRow("close") << std::function<void(PlaybackTest&)>([](PlaybackTest& t) {
        QVERIFY(t.form_->close());
    }) << true;
    QTest::newRow("zoom out") << key(Qt::Key_Minus, Qt::ControlModifier) << false;
    QTest::newRow("loupe") << key(Qt::Key_L, Qt::ControlModifier) << false;
    QTest::newRow("R without a reference") << key(Qt::Key_R) << false;
    QTest::newRow("rate chosen") << std::function<void(PlaybackTest&)>([](PlaybackTest& t) {
        t.playback().rateItem(PlayRateId::R60)->trigger();
    }) << false;
}

// Every listed action stops playback first, leaving the label gone; zoom, the loupe and the
// comparison keys leave it playing.
void PlaybackTest::actionsWhilePlaying() {
    QFETCH(std::function<void(PlaybackTest&)>, action);
    QFETCH(bool, stops);
    showPlayable(true);
    writeBytes(path("clip.yuv"), kThreeFrames);
    openByDialog(path("clip.yuv"));
    press(Qt::Key_P);
    QVERIFY(nextFrameShows(QStringLiteral("フレーム 2/3")));
    QVERIFY(playback().playing());
    action(*this);
    QCOMPARE(playback().playing(), !stops);
    QCOMPARE(playback().label()->isHidden(), stops);
    if (!stops && form_->isVisible()) {
        QVERIFY(nextFrameShows(QStringLiteral("フレーム 3/3")));
    }
}

// With a reference set, each frame played is compared with the reference's, and R shows the
// reference's frame in its place while playing goes on.
void PlaybackTest::comparisonWhilePlaying() {
    showPlayable(true);
    writeBytes(path("clip.yuv"), kThreeFrames);
    // The reference: frame 2's first Y is 21 where the file has 20, frame 3's 33 where it has 30.
    writeBytes(path("ref.yuv"), {128, 10, 128, 10, 128, 21, 128, 20, 128, 33, 128, 30});
    openByDialog(path("clip.yuv"));
    recorders_->openDialog.answers.push_back(path("ref.yuv"));
    form_->reference().openItem()->trigger();
    const QLabel* psnr = form_->reference().psnrLabel();
    press(Qt::Key_P);
    QVERIFY(nextFrameShows(QStringLiteral("フレーム 2/3")));
    // Two Y samples, one 1 off: MSE 1/2, 10 log10(255^2 / 0.5) = 51.14.
    QCOMPARE(psnr->text(), QStringLiteral("PSNR Y=51.14 Cb=inf Cr=inf"));
    press(Qt::Key_R);
    QVERIFY(playback().playing());
    QCOMPARE(qRed(form_->Image1->picture().pixel(0, 0)), 21);
    QVERIFY(nextFrameShows(QStringLiteral("フレーム 3/3")));
    QCOMPARE(qRed(form_->Image1->picture().pixel(0, 0)), 33);
    // One Y 3 off: MSE 9/2, 10 log10(255^2 / 4.5) = 41.60.
    QCOMPARE(psnr->text(), QStringLiteral("PSNR Y=41.60 Cb=inf Cr=inf"));
    press(Qt::Key_R);
    QCOMPARE(qRed(form_->Image1->picture().pixel(0, 0)), 30);
    QVERIFY(playback().playing());
    QVERIFY(nextFrameShows(QStringLiteral("フレーム 1/3")));
    QCOMPARE(qRed(form_->Image1->picture().pixel(0, 0)), 10);
    QCOMPARE(psnr->text(), QStringLiteral("PSNR Y=inf Cb=inf Cr=inf"));
}

// Ctrl+S stops and saves the frame on show: frame 2, Y 20.
void PlaybackTest::saveWhilePlayingTakesTheFrameOnShow() {
    showPlayable(false);
    writeBytes(path("clip.yuv"), kThreeFrames);
    openByDialog(path("clip.yuv"));
    press(Qt::Key_P);
    QVERIFY(nextFrameShows(QStringLiteral("フレーム 2/3")));
    recorders_->saveDialog.answers.push_back(path("shown.bmp"));
    press(Qt::Key_S);  // no command without Ctrl
    QTest::keyClick(form_->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!playback().playing());
    const Bytes bmp = readBytes(path("shown.bmp"));
    // 54 header bytes, then the bottom row: B, G, R of each pixel.
    QCOMPARE(bmp.size(), std::size_t{54 + 8});
    QCOMPARE(Bytes(bmp.begin() + 54, bmp.begin() + 60), (Bytes{20, 20, 20, 20, 20, 20}));
    QCOMPARE(form_->sequence().frameLabel()->text(), QStringLiteral("フレーム 2/3"));
}

// A file that loses its frames while playing stops playback with the message for a file that
// cannot be opened, the last frame read staying on show.
void PlaybackTest::fileCutShortWhilePlaying() {
    showPlayable(true);
    writeBytes(path("clip.yuv"), kThreeFrames);
    openByDialog(path("clip.yuv"));
    press(Qt::Key_P);
    QVERIFY(nextFrameShows(QStringLiteral("フレーム 2/3")));
    // The workers may have read a few frames ahead already; those are shown, and the first one
    // read after the cut stops playback.
    QCOMPARE(::truncate(path("clip.yuv").c_str(), 0), 0);
    for (int i = 0; i < 20 && playback().playing(); ++i) {
        const std::uint64_t shown = playback().framesShown();
        now_ += kStep;
        playback().tick();
        QTRY_VERIFY_WITH_TIMEOUT(!playback().playing() || playback().framesShown() > shown, 5000);
    }
    QVERIFY(!playback().playing());
    QCOMPARE(recorders_->messages.messages,
             (std::vector<std::string>{tintora::kOpenFailedMessage}));
    QVERIFY(form_->FrameBuffer != nullptr);
    QVERIFY(playback().label()->isHidden());
}

// Closing while the workers read large frames ahead returns, and playback with it.
void PlaybackTest::closingWhileTheWorkersRead() {
    TForm1& form = showWithSize(1920, 1080);
    form.playback().setLoop(true);
    form.playback().setRate(PlayRateId::Max);
    Bytes frames(std::size_t{1920} * 1080 * 2 * 3, 0x80);
    writeBytes(path("large.yuv"), frames);
    openByDialog(path("large.yuv"));
    press(Qt::Key_P);
    QVERIFY(form.playback().playing());
    QVERIFY(form.close());
    QVERIFY(!form.playback().playing());
}

QTEST_MAIN(PlaybackTest)
#include "playback_test.moc"
